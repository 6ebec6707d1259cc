/*
 * Calls the services' own plug-in functions at start-up, and clears state that would outlive a
 * test.
 */
#include "services/DeviceServices.h"

#include "services/AccelerometerGyro.h"
#include "services/ContainerScan.h"
#include "services/DZMPhotoBrowser.h"
#include "services/DownLoaderManager.h"
#include "services/LocationProviders.h"
#include "services/PlayerVC.h"

namespace portico {

void plugDeviceServices() {
    ContainerScan::plugIntoScreens();
    DZMPhotoBrowser::plugIntoScreens();
    PlayerVC::plugIntoContainers();
}

namespace testing {

void resetDeviceServices() {
    resetLocationProviders();
    AccelerometerGyro::sharedGravity().forget();
    // The manager lives for the whole process, so a callback left by one test would be called in
    // the next.
    DownLoaderManager::DownloadMyManager().DownloadManagerFinish = nullptr;
}

} // namespace testing

} // namespace portico
