// The privacy statement card: a title, the statement text with two tappable clause names, an agree
// button and a refuse button, built from the settings. The card fixes its own height while it builds
// (the text view is as high as its text up to the screen height less 400 points, and scrolls
// beyond). Taps go to its delegate (the root container).
//
// Threads: main queue only.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

#include <memory>
#include <optional>
#include <string>

namespace portico {

class PrivacyViewDelegate {
public:
    virtual ~PrivacyViewDelegate() = default;
    virtual void didSelectLeftUrl() = 0;                    // the first clause name
    virtual void didSelectRightUrl() = 0;                   // the second clause name
    virtual void didSelectLeftBtn(ui::Button& agree) = 0;   // agree
    virtual void didSelectRightBtn(ui::Button& refuse) = 0; // refuse
};

class PrivacyView : public ui::View, public ui::TextViewDelegate {
public:
    // Link values of the two clauses.
    static constexpr const char* kLeftLink = "2";
    static constexpr const char* kRightLink = "3";

    // A card of the frame's width; build() lays it out.
    static std::shared_ptr<PrivacyView> create(const ui::Rect& frame);
    explicit PrivacyView(const ui::Rect& frame) : ui::View(frame) {}
    std::string typeName() const override { return "PrivacyView"; }

    std::weak_ptr<PrivacyViewDelegate> delegate;
    const std::shared_ptr<ui::TextView>& myContentView() const { return m_content; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return m_title; }
    const std::shared_ptr<ui::Button>& agreeButton() const { return m_agree; }
    const std::shared_ptr<ui::Button>& refuseButton() const { return m_refuse; }

    void creatView(const ui::Rect& frame);
    void leftFunction();
    void rightFunction();

    // The statement text with its escapes read: "\t" a tab, "\n" and "[n]" line breaks.
    static std::string statementText(const std::string& setting);
    // A setting's text; nothing when it is missing or holds its unset value ("_" and the key).
    static std::optional<std::string> settingIfSet(const std::string& key);
    // The height of the text view for a text that needs `needed` points on a screen `screenHeight`
    // high, and whether it scrolls.
    struct Fit {
        double height;
        bool scrolls;
    };
    static Fit fitHeight(double needed, double screenHeight);

    // --- TextViewDelegate ---
    void textViewDidChange(ui::TextView& textView) override;
    bool shouldInteractWithURL(ui::TextView&, const std::string& url, ui::TextRange range) override;

private:
    void agreementSetupHanle();

    std::shared_ptr<ui::Label> m_title;
    std::shared_ptr<ui::TextView> m_content;
    std::shared_ptr<ui::Button> m_agree;
    std::shared_ptr<ui::Button> m_refuse;
};

} // namespace portico
