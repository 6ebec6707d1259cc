/*
 * Chooses by file extension how a document is previewed, and draws pictures and text itself.
 * preview() refuses the file, hands it to the desktop launcher, or presents a page inside a
 * navigation controller. Path and kind are set before that page is presented, because
 * viewDidLoad() draws from them through refreshCurrentPreviewItem(). A refresh throws the old
 * content view away, builds a new one and lays it out, so at most one of imageView and textView
 * exists at a time.
 */
#include "services/QLPreviewController.h"

#include "platform/device/Launcher.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/NavigationController.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace portico {

namespace {

// Gives the extension in lower case without its dot: "/x/Report.PDF" gives "pdf". A dot before the
// last slash belongs to a folder, so "/a.b/readme" gives "", as does a name that ends in a dot.
std::string extensionOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    // tolower() is undefined for negative values, which bytes of non-ASCII names can be where char
    // is signed; hence the cast.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

} // namespace

// The file is neither opened nor examined, so its name alone decides.
QLPreviewController::Kind QLPreviewController::kindOf(const std::string& path) {
    using K = Kind;
    // A list of what is allowed: an extension that is missing here, such as "html", gives None.
    // Keys have to be lower case to match extensionOf().
    static const std::map<std::string, K> kKinds = {
        {"png", K::Picture},
        {"jpg", K::Picture},
        {"jpeg", K::Picture},
        {"gif", K::Picture},
        {"bmp", K::Picture},
        {"webp", K::Picture},
        {"tif", K::Picture},
        {"tiff", K::Picture},
        {"txt", K::Text},
        {"text", K::Text},
        {"log", K::Text},
        {"csv", K::Text},
        {"json", K::Text},
        {"md", K::Text},
        {"pdf", K::DefaultApplication},
        {"doc", K::DefaultApplication},
        {"docx", K::DefaultApplication},
        {"xls", K::DefaultApplication},
        {"xlsx", K::DefaultApplication},
        {"ppt", K::DefaultApplication},
        {"pptx", K::DefaultApplication},
        {"odt", K::DefaultApplication},
        {"ods", K::DefaultApplication},
        {"odp", K::DefaultApplication},
        {"rtf", K::DefaultApplication},
        {"mp4", K::DefaultApplication},
        {"m4v", K::DefaultApplication},
        {"mov", K::DefaultApplication},
        {"webm", K::DefaultApplication},
        {"mkv", K::DefaultApplication},
        {"mp3", K::DefaultApplication},
        {"m4a", K::DefaultApplication},
        {"aac", K::DefaultApplication},
        {"wav", K::DefaultApplication},
        {"ogg", K::DefaultApplication},
    };
    const auto it = kKinds.find(extensionOf(path));
    return it == kKinds.end() ? K::None : it->second;
}

std::shared_ptr<QLPreviewController>
QLPreviewController::preview(const std::string& path, const std::shared_ptr<ui::ViewController>& presenter) {
    const Kind kind = kindOf(path);
    switch (kind) {
    case Kind::None:
        log::info("preview", "a document of this kind is not opened");
        return nullptr;
    case Kind::DefaultApplication:
        if (!device::Launcher::shared().openDefault("file://" + path))
            log::info("preview", "no application opens this document");
        return nullptr;
    case Kind::Picture:
    case Kind::Text:
        break;
    }
    // Tested only now, because handing a file to another application needs no presenter.
    if (!presenter) return nullptr;
    auto page = std::make_shared<QLPreviewController>();
    page->m_path = path;
    page->m_kind = kind;
    const auto slash = path.find_last_of('/');
    // The title is the part after the last slash, "b.txt" for "/a/b.txt", or the whole path when
    // it has none.
    page->setTitle(slash == std::string::npos ? path : path.substr(slash + 1));
    // The page owns its navigation item and so this handler; a shared pointer here would keep the
    // page alive for good.
    std::weak_ptr<ui::ViewController> weak = page;
    page->navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle(kDone, [weak](ui::BarButtonItem&) {
            if (auto self = weak.lock()) self->dismissViewController(ui::Animated::Yes);
        }));
    auto navigation = ui::NavigationController::create(page);
    navigation->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    presenter->presentViewController(navigation, ui::Animated::Yes);
    return page;
}

void QLPreviewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::whiteColor());
    refreshCurrentPreviewItem();
}

void QLPreviewController::refreshCurrentPreviewItem() {
    // The old view has to leave the page before its pointer is dropped, or each refresh would
    // stack another view on top.
    if (imageView) imageView->removeFromSuperview();
    if (textView) textView->removeFromSuperview();
    imageView.reset();
    textView.reset();
    if (m_kind == Kind::Picture) {
        imageView = std::make_shared<ui::ImageView>(ui::Image::fromFile(m_path));
        imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
        view()->addSubview(imageView);
    } else if (m_kind == Kind::Text) {
        auto bytes = fnd::readFile(m_path);
        // A file that cannot be read shows as an empty text.
        std::string text = bytes ? *bytes : std::string();
        if (text.size() > kMostTextBytes) {
            std::size_t end = kMostTextBytes;
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to its
            // first byte. If a three-byte character starts at 65534, the cut goes from 65536 to
            // 65534 and drops it whole.
            while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                --end;
            text.resize(end);
        }
        textView = std::make_shared<ui::TextView>();
        textView->setEditable(false);
        // The file may hold bytes in any encoding, so they go through validUTF8() before the view
        // gets them.
        textView->setText(fnd::validUTF8(text));
        view()->addSubview(textView);
    }
    // The new view has no frame yet, so it is placed now rather than at the next layout pass.
    viewDidLayoutSubviews();
}

void QLPreviewController::viewDidLayoutSubviews() {
    // Below the navigation bar.
    const ui::Rect bounds = view()->bounds();
    const ui::EdgeInsets bars = view()->safeAreaInsets();
    // A height of 800 with bars of 64 and 20 leaves 716. The lower limit of 0 covers a view that
    // is still smaller than its bars.
    const ui::Rect area{0, bars.top, bounds.size.width,
                        std::max(0.0, bounds.size.height - bars.top - bars.bottom)};
    if (imageView) imageView->setFrame(area);
    if (textView) textView->setFrame(area);
}

} // namespace portico
