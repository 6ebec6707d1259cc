// The cache cleaning behind a progress HUD, as the side menu, the web page screen's function code
// "3" and the bridge's "cleanCache" run it: with its switch off, the alert "提示" /
// "没有开启清除缓存功能" / "确定"; otherwise, queued on the main queue, a white HUD over the given
// view (48 × 48 animated "clean.gif" as its custom view, the black text "正在清缓存", 8 points of
// extra width, 5 points between the texts) that runs CacheManager::cleanCache on a worker, then
// reads "缓存已清除" and hides itself. The web engine's cached website data goes through the engine's
// own data manager (cookies kept, so the user stays signed in): its folders are never deleted under
// a running engine.
//
// Main queue only.
#pragma once

#include "platform/ui/ProgressHUD.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string_view>

namespace portico {

class CacheCleaning {
public:
    CacheCleaning() = delete;

    static constexpr const char* kCleaningText = "正在清缓存";
    static constexpr const char* kCleanedText = "缓存已清除";
    static constexpr const char* kSwitchOffMessage = "没有开启清除缓存功能";

    // Reads the switch now. False when it is off (the alert is shown). `over` is the view the HUD
    // covers (the caller's window; the key window when it is gone); `shown` receives the HUD once it
    // is up.
    static bool cleanCacheWithHUD(std::string_view switchKey, std::weak_ptr<ui::View> over,
                                  std::function<void(const ui::ProgressHUDPtr&)> shown = {});
    // The same cleaning without a HUD or switch; `done` runs on the main queue once both parts have
    // finished.
    static void clean(std::function<void()> done = {});
    // Only the engine's website data (cookies kept): the web cache of a page's "clean trash".
    static void cleanWebsiteData(std::function<void()> done = {});
};

} // namespace portico
