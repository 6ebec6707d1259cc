#include "platform/foundation/testing/Reset.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"

namespace portico::fnd::testing {

void reset() {
    UserDefaults::resetStandardUserDefaults();
    NotificationCenter::resetDefaultCenter();
    Keychain::setShared(nullptr);
    Paths::resetHome();
    Bundle::resetMain();
}

} // namespace portico::fnd::testing
