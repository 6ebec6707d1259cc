// The preview of a downloaded document: pictures and plain text are shown in the application (a full
// screen page with the file's name and "完成"); PDF, office documents, audio and video are handed to
// the desktop's default application for them; anything else is not opened (it could be a program or
// a page that runs scripts).
//
// Threads: main queue only.
#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace portico {

class QLPreviewController : public ui::ViewController {
public:
    enum class Kind { Picture, Text, DefaultApplication, None };
    static constexpr const char* kDone = "完成";
    // Plain text shown in the application up to this size (laying out more keeps the screen busy
    // for seconds); the rest is cut off at a character's start.
    static constexpr std::size_t kMostTextBytes = 64 * 1024;

    // What a preview of the file does, by its extension.
    static Kind kindOf(const std::string& path);
    // Previews the file over `presenter`: a new in-app page (returned), or the default application
    // (nullptr); nothing for a kind that is not opened.
    static std::shared_ptr<QLPreviewController> preview(const std::string& path,
                                                        const std::shared_ptr<ui::ViewController>& presenter);

    std::string typeName() const override { return "QLPreviewController"; }
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    const std::string& path() const { return m_path; }
    // Shows the current file again (it may have been replaced).
    void refreshCurrentPreviewItem();

    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::TextView> textView;

private:
    std::string m_path;
    Kind m_kind = Kind::None;
};

} // namespace portico
