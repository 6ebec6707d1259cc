/*
 * Passes each share request from the lower layers on to the class that carries it out, rearranging
 * the arguments on the way. plug() makes the connection: it registers an object of this class as
 * the shared ShareServices and gives the web screen a function that leads to PageShare. The
 * methods keep no state between calls. Only the panel reports back, through the callback handed to
 * it.
 */
#include "accounts/AccountsShareServices.h"

#include "accounts/ActivityViewController.h"
#include "accounts/PageShare.h"
#include "accounts/StandInSheet.h"
#include "accounts/WBLoginAndShare.h"
#include "accounts/WXLoginAndShare.h"
#include "accounts/YPopView.h"
#include "platform/foundation/Log.h"
#include "web/PWKWebView.h"
#include "web/ScreenServices.h"

namespace portico {

void AccountsShareServices::plug() {
    StandInSheet::install();
    ShareServices::setShared(std::make_shared<AccountsShareServices>());
    ScreenServices::shared().share = [](PWKWebView& container, const ShareMsg& message) {
        PageShare::jsShareMsg(container, message);
    };
}

void AccountsShareServices::showPanel(const ui::ViewPtr& view, const std::vector<ShareItem>& items,
                                      std::function<void(const ShareItem&)> select) {
    std::vector<YItemPtr> entries;
    for (const auto& item : items)
        entries.push_back(std::make_shared<YItem>(item.title, item.icon));
    // The caller gets a new ShareItem built from the chosen entry's title and icon, not the
    // element it passed in. A null entry ends the matter without a call and a group is only
    // logged, so select runs for single entries alone.
    YPopView::showToView(view, std::move(entries), [select = std::move(select)](const YItemPtr& chosen) {
        if (!chosen) return;
        if (std::dynamic_pointer_cast<YGroup>(chosen)) {
            log::info("share", "选中" + chosen->title + "分组");
            return;
        }
        if (select) select(ShareItem{chosen->title, chosen->icon});
    });
}

void AccountsShareServices::shareToWeChat(const ShareMsg& message, const ShareImage& image, int style) {
    WXLoginAndShare::loginAndShare().shareWithTitle(message.title, message.content, message.targetUrl,
                                                    image.bytes, image.isLocal, style, message.imageurl);
}

void AccountsShareServices::shareToQZone(const ShareMsg&, const ShareImage&) {
    log::info("share", "sharing to QQ is not available on this system");
}

void AccountsShareServices::shareToQQ(const ShareMsg&, const ShareImage&) {
    log::info("share", "sharing to QQ is not available on this system");
}

// Unlike the WeChat share, this passes on no message.imageurl: the picture travels only as
// image.bytes.
void AccountsShareServices::shareToWeibo(const ShareMsg& message, const ShareImage& image) {
    WBLoginAndShare::loginAndShare().shareWithTitle(message.title, image.bytes, fnd::Value(), image.isLocal,
                                                    message.targetUrl, message.content);
}

void AccountsShareServices::presentSystemShare(const ui::ViewControllerPtr& from, const std::string& title,
                                               const ui::ImagePtr& image, const std::string& link) {
    if (!from) return;
    std::vector<ActivityItem> items;
    // Absent parts are left out, and the order matters: title "A" and link "B" are copied from the
    // sheet as "A", a line break, then "B".
    if (!title.empty()) items.push_back({ActivityItem::Kind::Text, title, nullptr});
    if (image) items.push_back({ActivityItem::Kind::Image, "", image});
    if (!link.empty()) items.push_back({ActivityItem::Kind::Link, link, nullptr});
    from->presentViewController(ActivityViewController::create(std::move(items)), ui::Animated::Yes);
}

} // namespace portico
