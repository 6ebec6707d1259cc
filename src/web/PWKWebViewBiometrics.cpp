// The container's biometric checks: which sensor can be used, and confirming the user with a finger
// (the prompt "按指纹" with a cancel button shows while the reader waits).
#include "platform/device/Biometrics.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertController.h"
#include "web/PWKWebView.h"

namespace portico {

void PWKWebView::justSupportBiometricsType(const std::string& function) {
    std::weak_ptr<BridgeContainer> weak = weakBridgeContainer();
    // The callback owns a copy of function because the caller's string may be gone when the sensor
    // type arrives.
    device::Biometrics::shared().biometryType([weak, function](device::BiometryType type) {
        auto container = weak.lock();
        if (!container) return;
        // The page gets a digit as text: a face sensor gives "2", and a type that is neither
        // fingerprint nor face gives "0".
        const char* text = type == device::BiometryType::Fingerprint ? "1"
                           : type == device::BiometryType::Face      ? "2"
                                                                     : "0";
        container->answerPage(function, text);
    });
}

void PWKWebView::touchID(const std::string& function) {
    // Typed to this class, unlike weakBridgeContainer(), because the callbacks also use
    // m_fingerPrompt.
    std::weak_ptr<PWKWebView> weak = self();
    device::Biometrics::shared().biometryType([weak, function](device::BiometryType type) {
        auto container = weak.lock();
        if (!container) return;
        if (type == device::BiometryType::None) {
            log::info("biometrics", "TouchID设备不可用");
            return;
        }
        // The prompt; its cancel button ends the verification.
        auto prompt = ui::AlertController::create("按指纹", "");
        // Cancelling just stops the reader; the page's answer is sent from the verify callback
        // below.
        prompt->addAction(ui::AlertAction::create("取消", ui::AlertActionStyle::Cancel, [](ui::AlertAction&) {
            device::Biometrics::shared().cancel();
        }));
        // Without a presenter no prompt is shown, yet the verification still starts. The prompt is
        // recorded before verify() is called, so even an immediate outcome can find and dismiss
        // it.
        if (auto presenter = container->alertPresenter(AlertForm::A)) {
            presenter->presentViewController(prompt, ui::Animated::Yes);
            container->m_fingerPrompt = prompt;
        }
        device::Biometrics::shared().verify([weak, function](device::VerifyOutcome outcome) {
            auto container = weak.lock();
            if (!container) return;
            // The prompt may already be gone, for instance after its cancel button was used, so it
            // is dismissed only while something still presents it.
            if (auto shown = container->m_fingerPrompt.lock(); shown && shown->presentingViewController())
                shown->dismissViewController(ui::Animated::Yes);
            container->m_fingerPrompt.reset();
            if (outcome == device::VerifyOutcome::Match) {
                log::info("biometrics", "指纹认证成功");
                container->answerPage(function, "1");
                return;
            }
            // The outcome's numeric value is the index, so this table must stay in step with the
            // enumerators: value 2 logs "cancelled". Match has returned above and needs no text.
            static const char* const kReasons[] = {"", "no match", "cancelled", "the reader is not usable"};
            log::info("biometrics", std::string("指纹认证失败,") + kReasons[static_cast<int>(outcome)]);
            container->answerPage(function, "0");
        });
    });
}

} // namespace portico
