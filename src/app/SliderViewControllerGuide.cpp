// The guide pages of the root container.
#include "app/IntroductionView.h"
#include "app/SliderViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "settings/SettingsReaders.h"

namespace portico {

namespace {

std::vector<std::string> guideImages() {
    std::vector<std::string> names;
    const fnd::Value list = setting("Guide_images");
    if (!list.is_array()) return names;
    for (const auto& entry : list)
        if (auto name = fnd::textOf(entry)) names.push_back(*name);
    return names;
}

} // namespace

bool SliderViewController::setIntroductionView() {
    const std::vector<std::string> images = guideImages();
    // Without pages nothing is shown, so the launch goes on as without guide pages (start page,
    // privacy statement, end of launch).
    if (images.empty()) return false;
    if (!settingOn("is_everytime_show_guide")) {
        const std::string version =
            fnd::textOf(fnd::Bundle::main().infoDictionary(), "CFBundleShortVersionString").value_or("");
        auto& defaults = fnd::UserDefaults::standardUserDefaults();
        if (defaults.stringForKey("firstLanch") == version) return false;
        defaults.setObject("firstLanch", version);
    }
    auto guide = IntroductionView::initWithImage(images);
    guide->setFrame(view()->bounds());
    view()->addSubview(guide);
    guide->setConstraints(ui::Constraints::fill());
    m_introductionView = guide;
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // Leaving the guide pages is the end of this launch's cover: the privacy statement follows.
    guide->onEnter = [weakSelf] {
        auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock());
        if (!self) return;
        self->alertPrivacyView();
        self->endOfLaunchWhenUncovered();
    };
    return true;
}

} // namespace portico
