// Media commands: pictures and videos of a page's list downloaded into the user's album, with the
// progress answered to the container's download function.
#include "commands/BodyReaders.h"
#include "commands/Families.h"

#include "bridge/GateAlert.h"
#include "platform/device/MediaProbe.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "services/DZMPhotoBrowser.h"
#include "services/DocumentDownloads.h"
#include "services/DownLoaderManager.h"
#include "services/PlayerVC.h"
#include "web/JsonHelpers.h"

#include <memory>
#include <vector>

namespace portico::commands {

namespace {

// The download service's one block answers the progress to the download function the container
// keeps at that moment.
void answerProgressTo(std::weak_ptr<BridgeContainer> weak) {
    DownLoaderManager::DownloadMyManager().DownloadManagerFinish = [weak](const std::string& progress) {
        if (auto container = weak.lock())
            container->answerPage(container->bridgeFields().saveCallback, progress);
    };
}

// Looks at the addresses one after the other, so the downloads start in the page's order although
// each look takes its time: a video is downloaded as a video, else a picture as a picture; anything
// else is only logged.
void saveInOrder(std::shared_ptr<std::vector<std::string>> urls, std::size_t next,
                 std::weak_ptr<BridgeContainer> weak) {
    if (next >= urls->size() || weak.expired()) return;
    const std::string url = (*urls)[next];
    auto goOn = [urls, next, weak] { saveInOrder(urls, next + 1, weak); };
    if (!fnd::isHttpUrl(url)) {
        log::info("download", "an address that is no web address is not downloaded");
        return goOn();
    }
    device::MediaProbe::hasVideo(url, [url, weak, goOn](bool video) {
        if (video) {
            DownLoaderManager::DownloadMyManager().startDownloadVedioWithUrl(url);
            answerProgressTo(weak);
            return goOn();
        }
        DownLoaderManager::DownloadMyManager().judgeImageWithUrl(url, [url, weak, goOn](bool picture) {
            if (picture) {
                DownLoaderManager::DownloadMyManager().startDownloadImageWithUrl(url);
                answerProgressTo(weak);
            } else {
                log::info("download", "----不是图片");
            }
            goOn();
        });
    });
}

void DownloadFile(BridgeCall& call) {
    call.container().bridgeFields().saveCallback = call.callbackMethod();
    const auto list = arrayWithJsonString(textOf(call.body(), "imageUrlArray"));
    if (!list || !list->is_array()) return;
    auto urls = std::make_shared<std::vector<std::string>>();
    for (const auto& item : *list)
        if (item.is_string()) urls->push_back(item.get<std::string>());
    saveInOrder(urls, 0, call.weakContainer());
}

// The page's pictures in the photo browser, from the first; "imgs" must be a list of texts.
void OpenImages(BridgeCall& call) {
    const fnd::Value* imgs = fnd::find(call.body(), "imgs");
    if (!imgs || !imgs->is_array() || imgs->empty()) return;
    std::vector<std::string> urls;
    for (const auto& item : *imgs) {
        if (!item.is_string()) return;
        urls.push_back(item.get<std::string>());
    }
    auto browser = DZMPhotoBrowser::create();
    browser->photos = DZMPhotoBrowser::photosOf(urls);
    browser->initSelectIndex = 0;
    if (const fnd::Value* titles = fnd::find(call.body(), "title"); titles && titles->is_array())
        for (const auto& title : *titles)
            browser->titles.push_back(fnd::textOf(title).value_or(""));
    browser->orientation = static_cast<int>(intOf(call.body(), "orientation"));
    browser->show();
}

// A document: previewed when it is in the download folder, else downloaded with its progress answered
// to the container's download function of the moment.
void saveManyFile(BridgeCall& call) {
    auto presenter = alertPresenter(call.container().containerView(), AlertForm::A);
    DocumentDownloads::jsSaveManyFileUrl(
        textOf(call.body(), "fileUrl"), textOf(call.body(), "fileName"),
        [weak = call.weakContainer()](const std::string& fraction) {
            if (auto container = weak.lock())
                container->answerPage(container->bridgeFields().saveCallback, fraction);
        },
        presenter);
}

void IOSDownloadOtherFile(BridgeCall& call) {
    call.fields().saveCallback = call.callbackMethod();
    saveManyFile(call);
}

void playVideo(BridgeCall& call) {
    auto page = PlayerVC::create(textOf(call.body(), "videoUrl"), textOf(call.body(), "title"));
    if (auto presenter = alertPresenter(call.container().containerView(), AlertForm::A))
        presenter->presentViewController(page, ui::Animated::Yes);
}

} // namespace

fnd::Status plugMedia(BridgeCommandTable& table) {
    return plugRows(table, {{"DownloadFile", DownloadFile},
                            {"DownloadFileByPath", DownloadFile},
                            {"OpenImages", OpenImages},
                            {"IOSDownloadOtherFile", IOSDownloadOtherFile},
                            {"IOSDownloadShowOtherFile", saveManyFile},
                            {"playVideo", playVideo}});
}

} // namespace portico::commands
