/*
 * Holds one shared set of liveness settings, created on first use and reset in place, so
 * references to it stay valid.
 */
#include "services/face/LivingConfigModel.h"

namespace portico {

LivingConfigModel& LivingConfigModel::sharedInstance() {
    static LivingConfigModel model;
    return model;
}

void LivingConfigModel::resetState() {
    liveActionArray.clear();
    isByOrder = false;
    numOfLiveness = 0;
}

namespace testing {
void resetLivingConfigModel() {
    LivingConfigModel::sharedInstance().resetState();
}
} // namespace testing

} // namespace portico
