/*
 * Cleans the cache folders on a worker and then the web engine's data from the main queue, with or
 * without a progress HUD. The HUD's work block and clean both take these two steps in the same
 * order. Only cleanCacheWithHUD looks at a switch, and it does so before anything is queued.
 */
#include "core/CacheCleaning.h"

#include "core/AlertView.h"
#include "core/CacheManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "platform/webview/WebsiteDataStore.h"
#include "settings/SettingsReaders.h"

namespace portico {

namespace {

ui::ViewPtr hudIcon() {
    auto icon = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 48, 48));
    icon->setContentMode(ui::ContentMode::ScaleAspectFill);
    icon->setClipsToBounds(true);
    if (const auto path = fnd::Bundle::main().pathForResource("clean", "gif"))
        icon->setImage(ui::Image::fromFile(*path));
    return icon;
}

} // namespace

bool CacheCleaning::cleanCacheWithHUD(std::string_view switchKey, std::weak_ptr<ui::View> over,
                                      std::function<void(const ui::ProgressHUDPtr&)> shown) {
    if (!settingOn(switchKey)) {
        showAlertView("提示", kSwitchOffMessage);
        return false;
    }
    fnd::Scheduler::main().async([over = std::move(over), shown = std::move(shown)] {
        ui::ViewPtr host = over.lock();
        // The view is held weakly and may be gone by the time this block runs; the key window then
        // takes its place.
        if (!host) host = ui::Application::sharedApplication().keyWindow();
        if (!host) return;
        auto hud = ui::ProgressHUD::showHUDAddedTo(host, ui::Animated::Yes);
        hud->minSizeExtra = 8;
        hud->detailsSpacing = 5;
        hud->label()->setText(kCleaningText);
        hud->contentColor = ui::Color::black();
        hud->label()->setTextColor(ui::Color::black());
        hud->bezelColor = ui::Color::whiteColor();
        hud->setCustomView(hudIcon());
        hud->setMode(ui::ProgressHUDMode::CustomView);
        // The work blocks hold the HUD weakly, so they do not prolong its life. If it is gone when
        // the text should change, only that change is skipped.
        std::weak_ptr<ui::ProgressHUD> weakHud = hud;
        hud->showWhileExecuting(
            [weakHud] {
                CacheManager::cleanCache();
                // Texts change on the main queue; this runs before the HUD hides.
                fnd::Scheduler::main().async([weakHud] {
                    cleanWebsiteData();
                    if (auto h = weakHud.lock()) h->label()->setText(kCleanedText);
                });
            },
            ui::Animated::Yes);
        if (shown) shown(hud);
    });
    // True means the work was queued, not finished. The block ends without cleaning, and without
    // calling `shown`, when it finds neither the view nor a key window.
    return true;
}

void CacheCleaning::cleanWebsiteData(std::function<void()> done) {
    webview::WebsiteDataStore::defaultDataStore()->removeCachedData(std::move(done));
}

void CacheCleaning::clean(std::function<void()> done) {
    // Both lambdas are mutable so that the callback can be moved along; in a const lambda
    // std::move would copy it.
    fnd::Scheduler::main().global([done = std::move(done)]() mutable {
        CacheManager::cleanCache();
        fnd::Scheduler::main().async(
            [done = std::move(done)]() mutable { cleanWebsiteData(std::move(done)); });
    });
}

} // namespace portico
