/*
 * Turns the items into the actions of an action sheet. create() builds the controller and calls
 * addActivities(), which gathers the texts and pictures once and adds an action for each activity
 * that has something to work on and is not excluded. Each action carries its own copy of the data
 * it needs, so nothing is read from the controller when the user taps.
 */
#include "accounts/ActivityViewController.h"

#include "platform/device/Clipboard.h"
#include "platform/device/Launcher.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Url.h"
#include "platform/sdk/SdkScript.h"
#include "platform/ui/Application.h"
#include "web/PWKWebView.h"

#include <algorithm>

namespace portico {

namespace {

// Each picture written to a private file of its own and handed to the desktop's picture viewer.
void openWithOtherApplication(const std::vector<ui::ImagePtr>& images) {
    for (const auto& image : images) {
        // The random part gives each picture its own file name. With no nonce or no PNG data the
        // picture is skipped silently and the loop goes on with the next one.
        const std::string nonce = sdk::randomNonce();
        const auto bytes = image->pngData();
        if (nonce.empty() || bytes.empty()) continue;
        const std::string path = fnd::joinPath(fnd::Paths::tmp(), "share-" + nonce + ".png");
        // The order of the two tests matters: the file is offered to the viewer only once it has
        // been written. Failure of either step ends in the same log line.
        if (!fnd::writeFileAtomically(
                path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) ||
            !device::Launcher::shared().openDefault("file://" + path))
            log::info("share", "no application took the picture");
    }
}

} // namespace

ActivityViewController::ActivityViewController(std::vector<ActivityItem> items,
                                               std::vector<std::string> excludedActivityTypes)
    : ui::AlertController("", "", ui::AlertControllerStyle::ActionSheet), m_items(std::move(items)),
      m_excluded(std::move(excludedActivityTypes)) {}

std::shared_ptr<ActivityViewController> ActivityViewController::create(std::vector<ActivityItem> items,
                                                                       std::vector<std::string> excluded) {
    auto sheet = std::make_shared<ActivityViewController>(std::move(items), std::move(excluded));
    sheet->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    // Adds the actions before the sheet is handed out, so a caller can present it straight away.
    sheet->addActivities();
    return sheet;
}

// Texts and links are treated alike and joined by line breaks, empty ones skipped: "A", "" and "B"
// give "A", a line break, "B". Exclusion compares the whole type name, so an unknown name excludes
// nothing.
void ActivityViewController::addActivities() {
    auto offered = [this](const char* type) {
        return std::find(m_excluded.begin(), m_excluded.end(), type) == m_excluded.end();
    };
    std::string words;
    ui::ImagePtr image;
    std::vector<ui::ImagePtr> images;
    for (const auto& item : m_items) {
        if (item.kind == ActivityItem::Kind::Image) {
            // Saving takes the first picture that is not null, while opening with another
            // application takes all of them.
            if (!image) image = item.image;
            if (item.image) images.push_back(item.image);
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
            // Encoded so that a line break or an "&" in the words stays part of the mail's body
            // instead of ending it.
            ui::Application::sharedApplication().openURL("mailto:?body=" +
                                                         fnd::percentEncode(words, fnd::kUrlUnreserved));
        }));
    if (image && offered(kTypeSaveImage))
        addAction(
            ui::AlertAction::create(kSaveImage, ui::AlertActionStyle::Default, [image](ui::AlertAction&) {
                if (!PWKWebView::saveImageToPictures(image))
                    log::info("share", "the picture could not be saved");
            }));
    if (!images.empty() && offered(kTypeOpenWith))
        addAction(ui::AlertAction::create(kOpenWith, ui::AlertActionStyle::Default,
                                          [images](ui::AlertAction&) { openWithOtherApplication(images); }));
    // Added without any condition, so the sheet can be closed even when no activity applies.
    addAction(ui::AlertAction::create(kCancel, ui::AlertActionStyle::Cancel));
}

} // namespace portico
