/*
 * Builds a share sheet in one go and drives it until it has slid away. The factory fills in the
 * fields, then loadUiConfig (grid) or loadActionSheetUi (list) asks the lazy getters for the
 * parts, places them and starts the slide. The getters take their sizes from backGroundView(),
 * whose height depends on the titles, the images and the prompt, so those fields must be set
 * before the first getter runs. Entries carry their index in the tag; BtnClick turns it back into
 * an index for btnClick. Callbacks held by the parts capture the sheet weakly, since the sheet
 * owns those parts.
 */
#include "accounts/ActionSheetView.h"

#include "core/helpers/ImageHelpers.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace portico {

namespace {

constexpr double kRow = 50;
constexpr double kPrompt = 45;
constexpr double kGridRow = 76;
// With a 76-point step between rows, a button of 70 leaves 6 points free below it.
constexpr double kGridButton = 70;
constexpr double kMargin = 7;

ui::Size screenSize() {
    return ui::Screen::mainScreen().bounds().size;
}

} // namespace

// --- ActionButton ---

ActionButton::ActionButton() {
    titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    titleLabel()->setFont(ui::Font::systemFont(11));
    setTitleColor(ui::Color::white(0.44), ui::kControlStateNormal);
    setTitleColor(ui::Color::white(0.64), ui::kControlStateHighlighted);
}

// The base class lays out first and its frames are then replaced. A picture 40 high gets its
// centre at 40 / 2 + 5 = 25, so it spans 5 to 45, and the title starts at 40 + 10 = 50, 5 points
// below it.
void ActionButton::layoutSubviews() {
    ui::Button::layoutSubviews();
    const double w = bounds().width();
    auto image = imageView();
    const ui::Size picture = image->sizeThatFits({w, bounds().height()});
    image->setFrame({0, 0, picture.width, picture.height});
    image->setCenter({w / 2, picture.height / 2 + 5});
    auto title = titleLabel();
    const double h = title->sizeThatFits({w, bounds().height()}).height;
    title->setFrame({0, picture.height + 10, w, h});
}

// --- VerButton ---

VerButton::VerButton() {
    setBackgroundColor(ui::Color::whiteColor());
    titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    lineView = std::make_shared<ui::View>();
    lineView->setBackgroundColor(ui::Color::white(0.81));
    addSubview(lineView);
}

void VerButton::layoutSubviews() {
    ui::Button::layoutSubviews();
    // Placed again on each layout because it hangs on the row's size: in a row 50 high the line
    // covers 49.5 to 50.
    lineView->setFrame({0, bounds().height() - 0.5, bounds().width(), 0.5});
}

// --- ActionSheetView ---

ActionSheetView::ActionSheetView(ui::Rect frame) : ui::View(frame) {}

// The titles, images, prompt and style must be stored before either load method runs, as heights,
// tags and positions are all worked out from them. The tap callback holds a weak pointer: a strong
// one would make the sheet own itself through its recognizer and never be freed.
std::shared_ptr<ActionSheetView> ActionSheetView::initWithShareHeadOprationWith(
    std::vector<std::string> titles, std::vector<std::string> imageNames, std::string proTitle, int style) {
    const ui::Size s = screenSize();
    auto sheet = std::make_shared<ActionSheetView>(ui::Rect{0, 0, s.width, s.height});
    sheet->shareBtnTitleArray = std::move(titles);
    sheet->shareBtnImgArray = std::move(imageNames);
    sheet->protext = std::move(proTitle);
    sheet->showtype = style;
    sheet->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.4));
    sheet->setUserInteractionEnabled(true);
    std::weak_ptr<ActionSheetView> weak = sheet;
    sheet->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->tappedCancel();
    }));
    if (style != 0)
        sheet->loadActionSheetUi();
    else
        sheet->loadUiConfig();
    return sheet;
}

// Up to four images give one row: 76 + 78 = 154, or 76 + 123 = 199 with the prompt, which adds 45.
// Above four the rows are counted from the titles, four to a row: 5 images with 5 titles and a
// prompt give 2 rows and 76 * 2 + 123 = 275.
double ActionSheetView::gridSheetHeight(std::size_t images, std::size_t titles, bool prompt) {
    const double rows = std::ceil(static_cast<double>(titles) / 4);
    if (images <= 4) return prompt ? 199 : 154;
    return kGridRow * rows + (prompt ? 123 : 78);
}

// Made once, with its top at the screen's bottom edge, so it is out of sight until a load method
// animates it up. It calls shared_from_this(), so the ActionSheetView must already be owned by a
// shared_ptr; the constructor could not call this.
std::shared_ptr<ui::View> ActionSheetView::backGroundView() {
    if (m_backGroundView) return m_backGroundView;
    const ui::Size s = screenSize();
    const double t = hasPrompt() ? 1 : 0;
    if (showtype != 0) {
        // Three rows with a prompt give 50 * 3 + 57 + 45 = 252. The 57 is the 50-point cancel
        // button plus a 7-point strip of grey above it.
        const double n = static_cast<double>(shareBtnTitleArray.size());
        m_backGroundView =
            std::make_shared<ui::View>(ui::Rect{0, s.height, s.width, kRow * n + 57 + kPrompt * t});
        m_backGroundView->setBackgroundColor(ui::Color::white(0.89));
    } else {
        const double h = gridSheetHeight(shareBtnImgArray.size(), shareBtnTitleArray.size(), hasPrompt());
        m_backGroundView = std::make_shared<ui::View>(ui::Rect{kMargin, s.height, s.width - 2 * kMargin, h});
    }
    // Taps inside the sheet stay there: they do not close it.
    std::weak_ptr<ActionSheetView> weak = std::static_pointer_cast<ActionSheetView>(shared_from_this());
    m_backGroundView->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto self = weak.lock()) self->noTap();
        }));
    return m_backGroundView;
}

std::shared_ptr<ui::View> ActionSheetView::topsheetView() {
    if (m_topsheetView) return m_topsheetView;
    const ui::Rect sheet = backGroundView()->bounds();
    // The 64 left free holds the cancel button (50) with 7 points above and below. On a sheet 199
    // high the card ends at 135 and the button spans 142 to 192.
    m_topsheetView = std::make_shared<ui::View>(ui::Rect{0, 0, sheet.width(), sheet.height() - 64});
    m_topsheetView->setBackgroundColor(ui::Color::whiteColor());
    m_topsheetView->setCornerRadius(4);
    m_topsheetView->setClipsToBounds(true);
    return m_topsheetView;
}

std::shared_ptr<ui::Label> ActionSheetView::proL() {
    if (m_proL) return m_proL;
    m_proL = std::make_shared<ui::Label>(ui::Rect{0, 0, backGroundView()->bounds().width(), kPrompt});
    m_proL->setText("分享至");
    m_proL->setTextColor(ui::Color::white(0.5));
    m_proL->setBackgroundColor(ui::Color::whiteColor());
    m_proL->setTextAlignment(ui::TextAlignment::Center);
    return m_proL;
}

std::shared_ptr<ui::Button> ActionSheetView::cancelBtn() {
    if (m_cancelBtn) return m_cancelBtn;
    const ui::Rect sheet = backGroundView()->bounds();
    // In the list the button touches the sheet's lower edge; in the grid it stops kMargin above
    // it, hence 57 instead of 50.
    const double top = showtype != 0 ? sheet.height() - kRow : sheet.height() - 57;
    m_cancelBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect{0, top, sheet.width(), kRow});
    m_cancelBtn->setTitle("取消");
    m_cancelBtn->setTitleColor(ui::Color::black());
    m_cancelBtn->setBackgroundColor(ui::Color::whiteColor());
    // Below kListTag, which keeps this button out of otherButtons() and so out of the styling
    // meant for the entries.
    m_cancelBtn->setTag(0);
    if (showtype == 0) {
        m_cancelBtn->setCornerRadius(4);
        m_cancelBtn->setClipsToBounds(true);
    }
    std::weak_ptr<ActionSheetView> weak = std::static_pointer_cast<ActionSheetView>(shared_from_this());
    m_cancelBtn->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->tappedCancel();
        },
        ui::kControlEventTouchUpInside);
    return m_cancelBtn;
}

void ActionSheetView::loadActionSheetUi() {
    auto sheet = backGroundView();
    addSubview(sheet);
    sheet->addSubview(cancelBtn());
    if (hasPrompt()) sheet->addSubview(proL());
    // Reads the member, not the getter, which would create the label. It is set only if the line
    // before has just added the prompt, so the two lines must keep their order.
    const double p = m_proL ? kPrompt : 0;
    std::weak_ptr<ActionSheetView> weak = std::static_pointer_cast<ActionSheetView>(shared_from_this());
    for (std::size_t i = 0; i < shareBtnTitleArray.size(); ++i) {
        auto row = std::make_shared<VerButton>();
        row->setFrame({0, p + kRow * static_cast<double>(i), sheet->bounds().width(), kRow});
        row->setTitle(shareBtnTitleArray[i]);
        row->setTitleColor(ui::Color::white(0.5));
        // Row i gets tag 100 + i. BtnClick reads tags from 200 up as grid entries, so the index
        // comes back right for lists of at most 100 rows.
        row->setTag(kListTag + static_cast<long>(i));
        row->addTarget(
            [weak](ui::Control& button) {
                if (auto self = weak.lock()) self->BtnClick(static_cast<ui::Button&>(button));
            },
            ui::kControlEventTouchUpInside);
        sheet->addSubview(row);
    }
    const ui::Size s = screenSize();
    const double n = static_cast<double>(shareBtnTitleArray.size());
    const double t = hasPrompt() ? 1 : 0;
    // Must match the height backGroundView() gave the sheet, since the cancel button was placed
    // from that one.
    const double height = kRow * n + 57 + kPrompt * t;
    ui::animate(kDuration, [sheet, s, height] { sheet->setFrame({0, s.height - height, s.width, height}); });
}

// Differs from the list in its nesting: the entries and the prompt lie on the white card, while
// the cancel button lies beside the card on the transparent sheet.
void ActionSheetView::loadUiConfig() {
    auto sheet = backGroundView();
    addSubview(sheet);
    auto card = topsheetView();
    sheet->addSubview(card);
    if (hasPrompt()) card->addSubview(proL());
    sheet->addSubview(cancelBtn());
    // The top of the first grid row: 45 + 7 = 52 with the prompt, 7 without. As above, m_proL
    // tells whether the prompt was added.
    LXActionSheetHeight = (m_proL ? kPrompt : 0) + kMargin;
    // Image counts divisible by 3 are laid out three across, others four across. With 5 images,
    // entry 4 falls in column 4 % 4 = 0 and row 4 / 4 = 1, so with a prompt its top is 52 + 76 =
    // 128. No images gives 3, which keeps the division below valid.
    const std::size_t columns = shareBtnImgArray.size() % 3 == 0 ? 3 : 4;
    const double c = sheet->bounds().width() / static_cast<double>(columns);
    std::weak_ptr<ActionSheetView> weak = std::static_pointer_cast<ActionSheetView>(shared_from_this());
    for (std::size_t i = 0; i < shareBtnImgArray.size(); ++i) {
        auto button = std::make_shared<ActionButton>();
        button->setFrame({c * static_cast<double>(i % columns),
                          LXActionSheetHeight + kGridRow * static_cast<double>(i / columns), c, kGridButton});
        // Titles may be fewer than images; the surplus buttons show their picture alone.
        if (i < shareBtnTitleArray.size()) button->setTitle(shareBtnTitleArray[i]);
        button->setImage(imageNamed(shareBtnImgArray[i]));
        button->setTag(kGridTag + static_cast<long>(i));
        button->addTarget(
            [weak](ui::Control& b) {
                if (auto self = weak.lock()) self->BtnClick(static_cast<ui::Button&>(b));
            },
            ui::kControlEventTouchUpInside);
        card->addSubview(button);
    }
    const ui::Size s = screenSize();
    const double h = sheet->bounds().height();
    ui::animate(kDuration, [sheet, s, h] {
        sheet->setFrame({kMargin, s.height - h, s.width - 2 * kMargin, h});
    });
}

// The animation's blocks hold a strong pointer, so the sheet stays alive until it has left its
// superview, even if its owner drops it meanwhile.
void ActionSheetView::tappedCancel() {
    auto self = std::static_pointer_cast<ActionSheetView>(shared_from_this());
    auto sheet = backGroundView();
    const ui::Size s = screenSize();
    ui::animate(
        kDuration,
        [self, sheet, s] {
            sheet->setFrame({0, s.height, s.width, 0});
            self->setAlpha(0);
        },
        [self](bool) { self->removeFromSuperview(); });
}

void ActionSheetView::BtnClick(ui::Button& button) {
    // The sheet starts closing before btnClick runs, so the callback may present something else
    // while the slide is still going. Tag 203 reports index 3 from the grid, tag 102 index 2 from
    // the list.
    const long tag = button.tag();
    tappedCancel();
    if (btnClick) btnClick(tag >= kGridTag ? tag - kGridTag : tag - kListTag);
}

std::vector<std::shared_ptr<ui::Button>> ActionSheetView::otherButtons() {
    std::vector<std::shared_ptr<ui::Button>> buttons;
    // The tag test runs only after the cast has succeeded; the prompt label and other plain views
    // drop out at the cast.
    for (const auto& view : backGroundView()->subviews())
        if (auto button = std::dynamic_pointer_cast<ui::Button>(view); button && button->tag() >= kListTag)
            buttons.push_back(button);
    return buttons;
}

void ActionSheetView::setProStr(const std::string& text) {
    proL()->setText(text);
}
void ActionSheetView::setProFont(int size) {
    proL()->setFont(ui::Font::systemFont(size));
}
void ActionSheetView::setCancelBtnColor(const ui::Color& color) {
    cancelBtn()->setTitleColor(color, ui::kControlStateNormal);
}
void ActionSheetView::setCancelBtnFont(int size) {
    cancelBtn()->titleLabel()->setFont(ui::Font::systemFont(size));
}
void ActionSheetView::setOtherBtnColor(const ui::Color& color) {
    for (const auto& button : otherButtons())
        button->setTitleColor(color, ui::kControlStateNormal);
}
void ActionSheetView::setOtherBtnFont(int size) {
    for (const auto& button : otherButtons())
        button->titleLabel()->setFont(ui::Font::systemFont(size));
}
// Sets the opacity of the black dimming, which starts at 0.4, and replaces the background at once.
// The slide time stays kDuration.
void ActionSheetView::setDuration(double alpha) {
    setBackgroundColor(ui::Color::rgba(0, 0, 0, alpha));
}

} // namespace portico
