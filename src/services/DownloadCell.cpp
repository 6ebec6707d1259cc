/*
 * Builds a list row whose white content view slides left over two fixed buttons, and turns touches
 * into delegate calls. Pans, swipes and selection lead to setRight, which stores the offset and
 * repositions the content, while taps and the buttons mostly pass straight to the delegate. Rows
 * have to come from create(), because the parts and gesture handlers need a cell that a shared_ptr
 * already owns. The delegate is held weakly and locked for each call, so a row without one reports
 * nothing.
 */
#include "services/DownloadCell.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Font.h"

#include <algorithm>

namespace portico {

// awakeFromNib calls shared_from_this, which needs an owner, so it runs after make_shared and not
// in the constructor.
std::shared_ptr<DownloadCell> DownloadCell::create(ui::Rect frame) {
    auto cell = std::make_shared<DownloadCell>(frame);
    cell->awakeFromNib();
    return cell;
}

DownloadCell::DownloadCell(ui::Rect frame)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, "DownloadCell") {
    setFrame(frame);
    selectionStyle = ui::TableViewCellSelectionStyle::None;
}

// The cell's parts, made once the cell is owned (its content view needs an owner).
void DownloadCell::makeParts() {
    auto content = contentView();
    // The two actions lie behind the sliding content, at the right edge.
    const struct {
        std::shared_ptr<ui::Button>* button;
        const char* title;
        ui::Color color;
        double right;
    } actions[] = {
        {&deleteButton, "删除", ui::Color::redColor(), 0},
        {&reDownloadButton, "重新下载", {0.6, 0.6, 0.6, 1}, kActionsWidth / 2},
    };
    // Each entry points at the member to fill, so one loop makes both buttons: delete covers 0 to
    // 60 points from the right edge, download again 60 to 120.
    for (const auto& a : actions) {
        *a.button = ui::Button::create(ui::ButtonType::Custom);
        (*a.button)->setTitle(a.title);
        (*a.button)->setTitleColor(ui::Color::whiteColor());
        (*a.button)->titleLabel()->setFont(ui::Font::systemFont(14)); // four characters in 60 points
        (*a.button)->setBackgroundColor(a.color);
        (*a.button)->setConstraints({.top = ui::Pin::fixed(0),
                                     .bottom = ui::Pin::fixed(0),
                                     .right = ui::Pin::fixed(a.right),
                                     .width = ui::Pin::fixed(kActionsWidth / 2)});
        content->addSubview(*a.button);
    }
    // Added after the buttons, so it lies over them and hides them while the offset is 0.
    slideView = std::make_shared<ui::View>();
    slideView->setBackgroundColor(ui::Color::whiteColor());
    content->addSubview(slideView);
    fileTypeImage = std::make_shared<ui::ImageView>(ui::Rect{12, 15, 40, 40});
    nameLabel = std::make_shared<ui::Label>(ui::Rect{62, 10, 200, 22});
    progressLabel = std::make_shared<ui::Label>(ui::Rect{62, 38, 140, 20});
    stateLabel = std::make_shared<ui::Label>(ui::Rect{210, 38, 60, 20});
    loadStateImage = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 24, 24});
    // The progress view below takes 12 to 52 points from the right edge, so this image, starting
    // at 60, stays 8 points clear of it.
    loadStateImage->setConstraints({.right = ui::Pin::fixed(60), .centerY = ui::Pin::fixed(0)});
    progress = DZMProgressView::create({0, 0, 40, 40});
    progress->setConstraints({.right = ui::Pin::fixed(12), .centerY = ui::Pin::fixed(0)});
    for (const ui::ViewPtr& part : std::initializer_list<ui::ViewPtr>{fileTypeImage, nameLabel, progressLabel,
                                                                      stateLabel, loadStateImage, progress})
        slideView->addSubview(part);
    setRight(0);
}

void DownloadCell::awakeFromNib() {
    makeParts();
    auto appearance = std::make_shared<DZMProgressAppearance>();
    appearance->progressTintColor = {107 / 255.0, 194 / 255.0, 251 / 255.0, 1};
    appearance->backgroundTintColor = {202 / 255.0, 202 / 255.0, 202 / 255.0, 1};
    progress->setProgressAppearance(appearance);

    // The cell owns the views that keep these handlers, so a strong pointer in them would form a
    // cycle and the cell would never be freed.
    std::weak_ptr<View> weak = shared_from_this();
    auto self = [weak] { return std::static_pointer_cast<DownloadCell>(weak.lock()); };
    auto asDelegate = std::static_pointer_cast<DownloadCell>(shared_from_this());
    auto pan = std::make_shared<ui::PanGestureRecognizer>([self](ui::GestureRecognizer& g) {
        if (auto cell = self()) cell->handlePan(static_cast<ui::PanGestureRecognizer&>(g));
    });
    pan->setDelegate(asDelegate);
    slideView->addGestureRecognizer(pan);
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([self](ui::GestureRecognizer& g) {
        if (auto cell = self()) cell->handleSwipeFrom(static_cast<ui::SwipeGestureRecognizer&>(g));
    });
    swipe->direction = static_cast<unsigned>(ui::SwipeDirection::Left);
    slideView->addGestureRecognizer(swipe);
    auto tap = std::make_shared<ui::TapGestureRecognizer>([self](ui::GestureRecognizer&) {
        if (auto cell = self()) cell->handleTapFrom();
    });
    tap->setDelegate(asDelegate);
    slideView->addGestureRecognizer(tap);
    deleteButton->addTarget(
        [self](ui::Control&) {
            if (auto cell = self()) cell->deletefile();
        },
        ui::kControlEventTouchUpInside);
    reDownloadButton->addTarget(
        [self](ui::Control&) {
            if (auto cell = self()) cell->reDownload();
        },
        ui::kControlEventTouchUpInside);
}

// Without a delegate nothing may be shown, as a message to no object answers no.
bool DownloadCell::mayShow() {
    auto d = delegate.lock();
    return d && d->DownloadCellShouldShowRightBtn(*this);
}

// Consulted for the pan and the tap, which have the cell as their delegate. A pan begins only when
// its vertical translation is exactly 0: (-8, 0) starts the slide, (-8, 1) is refused.
bool DownloadCell::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) {
    if (!mayShow()) return false;
    if (auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer))
        return pan->translationInView(contentView().get()).y == 0;
    return true;
}

// Subtracts each movement from the offset, as leftward translations are negative: from 0, a move
// of -30 gives 30 and a further -50 gives 80, which opens the row on release. The clamp stops the
// content at 0 and 120.
void DownloadCell::handlePan(ui::PanGestureRecognizer& pan) {
    // The delegate is asked only while the offset is 0, so a row already partly uncovered keeps
    // following the finger.
    if (m_right == 0 && !mayShow()) return;
    const double tx = pan.translationInView(contentView().get()).x;
    setRight(std::clamp(m_right - tx, 0.0, kActionsWidth));
    // Back to zero, so that the next call sees only the movement since this one; otherwise earlier
    // movement would be added again.
    pan.setTranslation({0, 0}, contentView().get());
    // The comparison is strict: a row let go at exactly 60 points closes.
    if (pan.state() == ui::GestureState::Ended) showRightBtn(m_right > kOpenThreshold);
}

void DownloadCell::handleSwipeFrom(ui::SwipeGestureRecognizer& swipe) {
    showRightBtn((swipe.direction & static_cast<unsigned>(ui::SwipeDirection::Left)) != 0);
}

// The exact comparison of doubles holds because an open row gets kActionsWidth itself, from
// showRightBtn or from the clamp's upper bound. A partly open row counts as not open, so the tap
// selects it.
void DownloadCell::handleTapFrom() {
    if (m_right == kActionsWidth) return showRightBtn(false);
    if (auto d = delegate.lock()) d->DownloadCellSelecteCell(*this);
}

// The delegate hears of the change before the content moves, and on every call, even when the row
// already stands that way.
void DownloadCell::showRightBtn(bool show) {
    if (auto d = delegate.lock())
        show ? d->DownloadCellShowRightBtn(*this) : d->DownloadCellHiddenRightBtn(*this);
    ui::animate(kAnimationSeconds, [this, show] {
        setRight(show ? kActionsWidth : 0);
        // setRight only marks the layout as needed; laying out inside the block makes the move
        // part of the animation.
        layoutIfNeeded();
    });
}

// Closes the actions whether the row is being selected or deselected, so the delegate gets a
// hidden call each time.
void DownloadCell::setSelected(bool selected, ui::Animated animated) {
    showRightBtn(false);
    ui::TableViewCell::setSelected(selected, animated);
}

void DownloadCell::deletefile() {
    if (auto d = delegate.lock()) d->DownloadCellDeleteCell(*this);
}

// Closes the row first and asks for the new download only when the animation has ended. The
// completion holds the cell weakly, so nothing is asked for a cell that has gone meanwhile.
void DownloadCell::reDownload() {
    if (auto d = delegate.lock()) d->DownloadCellHiddenRightBtn(*this);
    std::weak_ptr<View> weak = shared_from_this();
    ui::animate(
        kAnimationSeconds, [this] { setRight(0); },
        [weak](bool) {
            auto cell = std::static_pointer_cast<DownloadCell>(weak.lock());
            if (!cell) return;
            if (auto d = cell->delegate.lock()) d->DownloadCellReDownloadCell(*cell);
        });
}

// The sliding content is pushed left by `right`, uncovering the actions behind it.
void DownloadCell::setRight(double right) {
    // Both edges move by the same amount, which keeps the width: in a 375 point row an offset of
    // 120 puts the content from -120 to 255.
    m_right = right;
    slideView->setConstraints({.top = ui::Pin::fixed(0),
                               .left = ui::Pin::fixed(-right),
                               .bottom = ui::Pin::fixed(0),
                               .right = ui::Pin::fixed(right)});
    contentView()->setNeedsLayout();
}

} // namespace portico
