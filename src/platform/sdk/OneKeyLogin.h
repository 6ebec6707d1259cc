// Stand-in for the carriers' one-key login SDK. No carrier service exists here, so what its login
// page answers comes from the SDK script's "onekey" entry (SdkScript), one answer per login:
// "approve" (code "00000" with a fresh token), "cancel" (code "10011", no token), "fail" (code
// "10009", no token), or an object with "code", "access_token" and "networkType". With no answer
// left the user is asked (the asker sheet) or, headless, it is cancelled.
//
// The network the SDK reports ("networkType": 0 none, 1 mobile data, 2 Wi-Fi only, 3 both) is the
// next answer's "networkType" when it names one, else 3: the desktop's connection stands for both.
//
// Threads: main queue only; the delegate is called on it, never during the call that caused it.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace portico::sdk {

class OXActionDelegate {
public:
    virtual ~OXActionDelegate() = default;
    // {"action_type": 3, "result": {"code": ..., "access_token": ...}}
    virtual void onActionResult(const fnd::Value& result) = 0;
    virtual void oxActionInitSdkResponse(const fnd::Value& result) = 0;
};

struct OXOneKeyCustomModel {
    ui::ImagePtr oxLogoImage;
    bool oxCheckBoxValue = false;
};

class OXClientEntry {
public:
    static constexpr int kOneKeyLogin = 3;

    // "app_id" and "app_secret"; the delegate must outlive the SDK's answers.
    static void initWithParams(const fnd::Value& params, OXActionDelegate* delegate);
    static bool isInitialised();
    static fnd::Value networkInfo();
    static void oneKeyCustomUIWithParams(const OXOneKeyCustomModel& model);
    // Shows the login page over the controller; its answer goes to the delegate.
    static void requestAction(int action, const std::shared_ptr<ui::ViewController>& currentVc);
    static void dismissLoginPageAnimated(bool animated);
};

namespace testing {
void resetOneKey();
} // namespace testing

} // namespace portico::sdk
