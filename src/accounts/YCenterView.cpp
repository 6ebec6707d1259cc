/*
 * Builds a button per entry, animates the buttons in and out, and turns a release into a choice.
 * reloadData pulls the entries from dataSource into homeBtns; choosing a group fills moreBtns and
 * scrolls to them, and both kinds of choice are reported to centerDelegate. A button's place in
 * its list is the index of its entry, so the lists must keep the order of the items.
 * visableBtnArray holds the page the animations act on. The grid must be owned by a shared pointer
 * before buttons are laid out.
 */
#include "accounts/YCenterView.h"

#include "accounts/YPanelGeometry.h"
#include "accounts/YViewEffects.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace portico {

namespace {

constexpr double kStep = 0.03;
constexpr double kPress = 0.15;
constexpr double kRelease = 0.25;

ui::Size screenSize() {
    return ui::Screen::mainScreen().bounds().size;
}

template <class T> int indexOf(const std::vector<std::shared_ptr<T>>& list, const T* element) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == element) return static_cast<int>(i);
    return -1;
}

ui::Rect movedDown(ui::Rect frame, double d) {
    frame.origin.y += d;
    return frame;
}

} // namespace

void YCenterView::reloadData() {
    for (auto& b : homeBtns)
        b->removeFromSuperview();
    for (auto& b : moreBtns)
        b->removeFromSuperview();
    homeBtns.clear();
    moreBtns.clear();
    // Cleared so that btnPositonAnimation below falls back to the new home buttons and does not
    // move removed ones.
    visableBtnArray.clear();
    auto source = dataSource.lock();
    std::vector<YItemPtr> items;
    if (source) {
        const int count = source->numberOfItemsWithCenterView(*this);
        for (int i = 0; i < count; ++i)
            items.push_back(source->itemWithCenterView(*this, i));
    }
    layoutBtnsWith(items, false);
    btnPositonAnimation(false);
}

// Appends to homeBtns without emptying it, which reloadData has already done, but replaces
// moreBtns itself, since each group opened reuses the second page.
void YCenterView::layoutBtnsWith(const std::vector<YItemPtr>& items, bool isMore) {
    if (isMore) {
        for (auto& b : moreBtns)
            b->removeFromSuperview();
        moreBtns.clear();
    }
    const ui::Size screen = screenSize();
    const int count = static_cast<int>(items.size());
    // The grid owns the buttons and the buttons own these handlers, so a strong reference would
    // keep both alive for good.
    std::weak_ptr<ui::View> weakSelf = shared_from_this();
    for (int i = 0; i < count; ++i) {
        auto button = std::make_shared<YCustomBtn>();
        // A null entry still gets an untitled button, so the later ones keep their index and cell.
        if (items[i]) {
            y_setImage(*button, items[i]->icon);
            button->setTitle(items[i]->title);
        }
        button->imageView()->setContentMode(ui::ContentMode::Center);
        button->setTitleColor(ui::Color::darkGray());
        button->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
        button->titleLabel()->setFont(ui::Font::systemFont(YPanelGeometry::titleFontSize(screen)));
        button->setBackgroundColor(ui::Color::clear());
        button->setFrame(
            YPanelGeometry::cellFrame(i, count, bounds().width(), bounds().height(), isMore, screen));
        (isMore ? moreBtns : homeBtns).push_back(button);
        auto wire = [weakSelf](void (YCenterView::*action)(YCustomBtn&)) {
            return [weakSelf, action](ui::Control& control) {
                auto self = std::static_pointer_cast<YCenterView>(weakSelf.lock());
                if (self) (self.get()->*action)(static_cast<YCustomBtn&>(control));
            };
        };
        button->addTarget(wire(&YCenterView::didTouchBtn), ui::kControlEventTouchDown);
        button->addTarget(wire(&YCenterView::didCancelBtn), ui::kControlEventTouchDragInside);
        button->addTarget(wire(&YCenterView::didClickBtn), ui::kControlEventTouchUpInside);
        addSubview(button);
    }
}

void YCenterView::scrollBack() {
    visableBtnArray = homeBtns;
    setContentOffset(ui::Point{0, 0}, ui::Animated::Yes);
}

void YCenterView::dismis() {
    btnPositonAnimation(true);
}

void YCenterView::hostTakesTouches() {
    if (auto panel = superview())
        if (auto host = panel->superview()) host->setUserInteractionEnabled(true);
}

void YCenterView::btnPositonAnimation(bool remove) {
    if (visableBtnArray.empty()) visableBtnArray = homeBtns;
    hostTakesTouches();
    if (remove)
        removeAnimation();
    else
        moveInAnimation();
}

void YCenterView::moveInAnimation() {
    // Distance from the grid's top to the screen's bottom. On a 375 × 667 screen filled by the
    // host, eight entries put the grid's top at about 403.6, so buttons start 263.4 lower, just
    // off screen.
    const double d = screenSize().height - frame().y();
    const std::size_t m = visableBtnArray.size();
    std::weak_ptr<ui::View> weakSelf = shared_from_this();
    for (std::size_t i = 0; i < m; ++i) {
        auto button = visableBtnArray[i];
        // The resting frame is read before the button is shifted; afterwards the button holds only
        // its start position.
        const ui::Rect target = button->frame();
        button->setFrame(movedDown(target, d));
        button->setAlpha(0);
        fnd::Scheduler::main().after(
            static_cast<double>(i) * kStep, [button, target, last = i + 1 == m, weakSelf] {
                ui::animateWithSpring(
                    0.25, 0, 1.0, 25,
                    [button, target] {
                        button->setFrame(target);
                        button->setAlpha(1);
                    },
                    [last, weakSelf](bool) {
                        auto self = std::static_pointer_cast<YCenterView>(weakSelf.lock());
                        if (last && self) self->hostTakesTouches();
                    });
            });
    }
}

void YCenterView::removeAnimation() {
    const double d = screenSize().height - frame().y();
    const std::size_t m = visableBtnArray.size();
    std::weak_ptr<ui::View> weakSelf = shared_from_this();
    for (std::size_t i = 0; i < m; ++i) {
        auto button = visableBtnArray[i];
        // Runs in reverse: with eight buttons the last one falls after 0.03 and the first after
        // 0.24, so the first one's completion closes the sequence.
        fnd::Scheduler::main().after(
            static_cast<double>(m - i) * kStep, [button, d, first = i == 0, weakSelf] {
                // Read when the fall starts, not when it is scheduled, so it begins wherever the
                // button then is.
                const ui::Rect target = movedDown(button->frame(), d);
                ui::animateWithSpring(
                    0.5, 0, 1.0, 5,
                    [button, target] {
                        button->setFrame(target);
                        button->setAlpha(0);
                    },
                    [first, weakSelf](bool) {
                        auto self = std::static_pointer_cast<YCenterView>(weakSelf.lock());
                        if (first && self) self->hostTakesTouches();
                    });
            });
    }
}

void YCenterView::didTouchBtn(YCustomBtn& button) {
    scalingWithTime(button.shared_from_this(), kPress, 1.2);
}

void YCenterView::didCancelBtn(YCustomBtn& button) {
    btnCanceled = true;
    scalingWithTime(button.shared_from_this(), kPress, 1.0);
}

void YCenterView::didClickBtn(YCustomBtn& button) {
    // A flagged release is swallowed once: press, move inside and release chooses nothing, and the
    // next plain tap works again.
    if (btnCanceled) {
        btnCanceled = false;
        return;
    }
    YItemPtr item;
    // The first page asks the data source again; the second reads currentGroup, with the index
    // checked against its present items.
    if (int home = indexOf(homeBtns, &button); home >= 0) {
        if (auto source = dataSource.lock()) item = source->itemWithCenterView(*this, home);
    } else if (int more = indexOf(moreBtns, &button);
               more >= 0 && currentGroup && more < static_cast<int>(currentGroup->items.size())) {
        item = currentGroup->items[static_cast<std::size_t>(more)];
    }
    if (!item) return;
    // Holds the button for the rest of the call: opening a group from the second page empties
    // moreBtns, the list that owns it.
    auto pressed = button.shared_from_this();
    scalingWithTime(pressed, kRelease, 1.0);
    auto delegate = centerDelegate.lock();
    // Tested before the plain case because a YGroup is a YItem too.
    if (auto group = std::dynamic_pointer_cast<YGroup>(item)) {
        currentGroup = group;
        if (!delegate) return;
        layoutBtnsWith(group->items, true);
        visableBtnArray = moreBtns;
        setContentOffset(ui::Point{bounds().width(), 0}, ui::Animated::Yes);
        delegate->didSelectMoreWithCenterView(*this, group);
        return;
    }
    // The chosen button grows and the rest of the page shrinks while all of them fade; the
    // delegate is told at once, not when this ends.
    for (auto& visible : visableBtnArray) {
        const ui::ViewPtr view = visible;
        const double scale = visible.get() == &button ? 1.7 : 0.3;
        ui::animate(kRelease, [view, scale] {
            view->setTransform(ui::AffineTransform::makeScale(scale, scale));
            view->setAlpha(0);
        });
    }
    if (delegate) delegate->didSelectItemWithCenterView(*this, item);
}

} // namespace portico
