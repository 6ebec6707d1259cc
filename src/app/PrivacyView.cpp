/*
 * Builds the card from top to bottom out of the settings, each part placed by the lower edge of
 * the one before. The text view is therefore measured before the buttons are made, and the card's
 * own height is set after them. Clause names are then searched in the finished text and turned
 * into links. Button and link taps are passed to the delegate, which is held weakly; once it is
 * gone they do nothing.
 */
#include "app/PrivacyView.h"

#include "platform/ui/Screen.h"
#include "settings/SettingsReaders.h"

#include <limits>

namespace portico {

namespace {

constexpr double kTitleHeight = 40;
constexpr double kTextTop = 40;
constexpr double kTextHeight = 150;
constexpr double kButtonHeight = 40;
constexpr double kButtonGap = 10;
constexpr double kScreenReserve = 400;

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, as that would match without
    // end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The first occurrence of a clause name as a link; none when the name is empty or not in the text.
std::optional<ui::TextLink> linkFor(const std::string& text, const std::optional<std::string>& name,
                                    const char* value) {
    if (!name || name->empty()) return std::nullopt;
    const std::size_t at = text.find(*name);
    if (at == std::string::npos) return std::nullopt;
    // find counts UTF-8 bytes, but link ranges count UTF-16 units. A name after three Chinese
    // characters is at byte 9 and at unit 3.
    const std::size_t start = ui::utf16IndexOfUtf8(text, at);
    return ui::TextLink{{start, ui::utf16Length(*name)}, value};
}

} // namespace

std::shared_ptr<PrivacyView> PrivacyView::create(const ui::Rect& frame) {
    auto card = std::make_shared<PrivacyView>(frame);
    // Runs after construction because creatView needs shared_from_this, which works only once a
    // shared_ptr owns the card.
    card->creatView(frame);
    return card;
}

std::optional<std::string> PrivacyView::settingIfSet(const std::string& key) {
    const fnd::Value value = setting(key);
    if (value.is_null()) return std::nullopt;
    std::string text = settingText(key);
    if (text == "_" + key) return std::nullopt;
    return text;
}

std::string PrivacyView::statementText(const std::string& setting) {
    std::string text = setting;
    // The C++ literals "\\t" and "\\n" are two characters each, a backslash and a letter, as they
    // stand in the setting's text.
    replaceAll(text, "\\t", "\t");
    replaceAll(text, "\\n", "\n");
    replaceAll(text, "[n]", "\n");
    return text;
}

PrivacyView::Fit PrivacyView::fitHeight(double needed, double screenHeight) {
    const double limit = screenHeight - kScreenReserve;
    // On a screen 667 points high the limit is 267: a text needing 200 gets 200 and does not
    // scroll, one needing 300 gets 267 and scrolls. A text of exactly 267 counts as scrolling.
    return {needed < limit ? needed : limit, needed >= limit};
}

void PrivacyView::creatView(const ui::Rect& frame) {
    const double W = frame.width();
    m_title = std::make_shared<ui::Label>(ui::Rect{0, 0, W, kTitleHeight});
    m_title->setFont(ui::Font::systemFont(15));
    m_title->setTextAlignment(ui::TextAlignment::Center);
    if (auto title = settingIfSet("privacy_statement_title")) m_title->setText(*title);
    addSubview(m_title);

    m_content = std::make_shared<ui::TextView>(ui::Rect{0, kTextTop, W, kTextHeight});
    m_content->setFont(ui::Font::systemFont(14));
    m_content->setTextAlignment(ui::TextAlignment::Center);
    m_content->setEditable(false);
    m_content->setTextDelegate(std::static_pointer_cast<PrivacyView>(shared_from_this()));
    if (auto content = settingIfSet("privacy_statement_content")) m_content->setText(statementText(*content));
    addSubview(m_content);
    // Called directly to settle the text view's height, since the agree button is placed from its
    // lower edge.
    textViewDidChange(*m_content);

    auto makeButton = [&](double top) {
        auto button = ui::Button::create(ui::ButtonType::Custom, {0, top, 0.6 * W, kButtonHeight});
        // The frame starts at x 0; moving the centre to W / 2 leaves a margin of 0.2 W on both
        // sides.
        button->setCenter({W / 2, button->center().y});
        button->titleLabel()->setFont(ui::Font::systemFont(13));
        addSubview(button);
        return button;
    };
    m_agree = makeButton(m_content->frame().maxY() + kButtonGap);
    if (auto title = settingIfSet("privacy_statement_sure_text")) m_agree->setTitle(*title);
    // Colours are set only when the setting is there; otherwise the button keeps the colour it was
    // created with.
    if (settingIfSet("privacy_statement_sureText_color"))
        m_agree->setTitleColor(settingColor("privacy_statement_sureText_color"));
    if (settingIfSet("privacy_statement_sureBt_bg_color"))
        m_agree->setBackgroundColor(settingColor("privacy_statement_sureBt_bg_color"));
    m_agree->setCornerRadius(20);
    m_agree->setClipsToBounds(true);

    m_refuse = makeButton(m_agree->frame().maxY() + kButtonGap);
    if (auto title = settingIfSet("privacy_statement_refuse_text")) m_refuse->setTitle(*title);
    if (settingIfSet("privacy_statement_refuseText_color"))
        m_refuse->setTitleColor(settingColor("privacy_statement_refuseText_color"));

    // Ends the card at the lower edge of the refuse button: a text view 200 points high gives 40 +
    // 200 + 80 + 20 = 340.
    setHeight(kTitleHeight + m_content->height() + 2 * kButtonHeight + 2 * kButtonGap);

    // The card owns both buttons, so handlers with a strong reference to it would form a cycle.
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    m_agree->addTarget(
        [weakSelf](ui::Control&) {
            if (auto self = std::static_pointer_cast<PrivacyView>(weakSelf.lock())) self->leftFunction();
        },
        ui::kControlEventTouchUpInside);
    m_refuse->addTarget(
        [weakSelf](ui::Control&) {
            if (auto self = std::static_pointer_cast<PrivacyView>(weakSelf.lock())) self->rightFunction();
        },
        ui::kControlEventTouchUpInside);
    // Must follow the setting of the text, because the clause names are looked up in it.
    agreementSetupHanle();
}

void PrivacyView::textViewDidChange(ui::TextView& textView) {
    const double needed =
        textView.sizeThatFits({textView.width(), std::numeric_limits<double>::max()}).height;
    const Fit fit = fitHeight(needed, ui::Screen::mainScreen().bounds().height());
    textView.setHeight(fit.height);
    textView.setScrollEnabled(fit.scrolls);
}

void PrivacyView::agreementSetupHanle() {
    const std::string& text = m_content->text();
    std::vector<ui::TextLink> links;
    // A name that is unset or does not occur in the text simply adds no link; the other one still
    // works.
    if (auto link = linkFor(text, settingIfSet("privacy_statement_clause_left"), kLeftLink))
        links.push_back(*link);
    if (auto link = linkFor(text, settingIfSet("privacy_statement_clause_right"), kRightLink))
        links.push_back(*link);
    // The size follows the screen width: 11 points at 375, 22 at 750.
    m_content->setFont(ui::Font::systemFont(ui::Screen::mainScreen().bounds().width() / 375 * 11));
    m_content->setTextColor(ui::Color::rgb255(142, 142, 142));
    m_content->linkColor = settingColor("privacy_statement_clauseText_color");
    m_content->underlineLinks = false;
    m_content->setLinks(std::move(links));
}

bool PrivacyView::shouldInteractWithURL(ui::TextView&, const std::string& url, ui::TextRange) {
    auto target = delegate.lock();
    if (target && url == kLeftLink) target->didSelectLeftUrl();
    if (target && url == kRightLink) target->didSelectRightUrl();
    // False for every link, as the values "2" and "3" only select a delegate method and are not
    // addresses to open.
    return false;
}

void PrivacyView::leftFunction() {
    if (auto target = delegate.lock()) target->didSelectLeftBtn(*m_agree);
}

void PrivacyView::rightFunction() {
    if (auto target = delegate.lock()) target->didSelectRightBtn(*m_refuse);
}

} // namespace portico
