#include "accounts/ActivityViewController.h"

#include "platform/device/Clipboard.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Application.h"
#include "web/PWKWebView.h"

#include <algorithm>

namespace portico {

ActivityViewController::ActivityViewController(std::vector<ActivityItem> items,
                                               std::vector<std::string> excludedActivityTypes)
    : ui::AlertController("", "", ui::AlertControllerStyle::ActionSheet), m_items(std::move(items)),
      m_excluded(std::move(excludedActivityTypes)) {}

std::shared_ptr<ActivityViewController> ActivityViewController::create(std::vector<ActivityItem> items,
                                                                       std::vector<std::string> excluded) {
    auto sheet = std::make_shared<ActivityViewController>(std::move(items), std::move(excluded));
    sheet->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    sheet->addActivities();
    return sheet;
}

void ActivityViewController::addActivities() {
    auto offered = [this](const char* type) {
        return std::find(m_excluded.begin(), m_excluded.end(), type) == m_excluded.end();
    };
    std::string words;
    ui::ImagePtr image;
    for (const auto& item : m_items) {
        if (item.kind == ActivityItem::Kind::Image) {
            if (!image) image = item.image;
        } else if (!item.text.empty()) {
            words += (words.empty() ? "" : "\n") + item.text;
        }
    }
    if (!words.empty() && offered(kTypeCopy))
        addAction(ui::AlertAction::create(kCopy, ui::AlertActionStyle::Default, [words](ui::AlertAction&) {
            device::Clipboard::shared().setString(words);
        }));
    if (!words.empty() && offered(kTypeMail))
        addAction(ui::AlertAction::create(kMail, ui::AlertActionStyle::Default, [words](ui::AlertAction&) {
            ui::Application::sharedApplication().openURL("mailto:?body=" +
                                                         fnd::percentEncode(words, fnd::kUrlUnreserved));
        }));
    if (image && offered(kTypeSaveImage))
        addAction(
            ui::AlertAction::create(kSaveImage, ui::AlertActionStyle::Default, [image](ui::AlertAction&) {
                if (!PWKWebView::saveImageToPictures(image))
                    log::info("share", "the picture could not be saved");
            }));
    addAction(ui::AlertAction::create(kCancel, ui::AlertActionStyle::Cancel));
}

} // namespace portico
