/*
 * Builds a panel of labels and an optional indicator on first need, sizes it around its content
 * and drives showing and hiding. label(), setMode(), showAnimated() and layout all go through
 * build(), which makes the panel once and does nothing until a shared_ptr owns the HUD. Both hide
 * calls end in doHide(), and m_hideTimer holds the one pending delayed hide. Colours and spacing
 * are plain public fields, read again at each layout.
 */
#include "platform/ui/ProgressHUD.h"

#include "platform/foundation/Scheduler.h"
#include "platform/ui/Animation.h"

#include <algorithm>

namespace portico::ui {

ProgressHUD::ProgressHUD(Rect frame) : View(frame) {}

ProgressHUD::~ProgressHUD() {
    // The pending callback holds only a weak reference, so cancelling just drops work that could
    // no longer do anything.
    if (m_hideTimer) fnd::Scheduler::main().cancel(m_hideTimer);
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const ViewPtr& view, Animated animated) {
    if (!view) return nullptr;
    auto hud = std::make_shared<ProgressHUD>(view->bounds());
    hud->setConstraints(Constraints::fill());
    view->addSubview(hud);
    hud->showAnimated(animated);
    return hud;
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::allHUDsForView(const ViewPtr& view) {
    std::vector<std::shared_ptr<ProgressHUD>> out;
    if (!view) return out;
    // Looks at direct subviews only and keeps their order, which is why HUDForView() takes the
    // last one as the topmost.
    for (auto& s : view->subviews())
        if (auto h = std::dynamic_pointer_cast<ProgressHUD>(s)) out.push_back(h);
    return out;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const ViewPtr& view) {
    auto all = allHUDsForView(view);
    return all.empty() ? nullptr : all.back();
}

bool ProgressHUD::hideHUDForView(const ViewPtr& view, Animated animated) {
    auto hud = HUDForView(view);
    if (!hud) return false;
    // Overrides a HUD set to stay hidden in place, so this call detaches it from the view.
    hud->removeFromSuperViewOnHide = true;
    hud->hideAnimated(animated);
    return true;
}

ViewPtr ProgressHUD::bezelView() {
    build();
    return m_bezel;
}

std::shared_ptr<Label> ProgressHUD::label() {
    build();
    return m_label;
}

std::shared_ptr<Label> ProgressHUD::detailsLabel() {
    build();
    return m_detailsLabel;
}

void ProgressHUD::build() {
    // Without an owning shared_ptr the panel is not made, so label(), detailsLabel() and
    // bezelView() return null until then.
    if (m_bezel || weak_from_this().expired()) return;
    m_bezel = std::make_shared<View>();
    m_bezel->setAccessibilityIdentifier("hud-bezel");
    m_bezel->setClipsToBounds(true);
    addSubview(m_bezel);
    m_label = std::make_shared<Label>();
    m_label->setFont(Font::boldSystemFont(16));
    m_label->setTextAlignment(TextAlignment::Center);
    m_label->setNumberOfLines(0);
    m_bezel->addSubview(m_label);
    m_detailsLabel = std::make_shared<Label>();
    m_detailsLabel->setFont(Font::boldSystemFont(12));
    m_detailsLabel->setTextAlignment(TextAlignment::Center);
    m_detailsLabel->setNumberOfLines(0);
    m_bezel->addSubview(m_detailsLabel);
    // Must come after both labels exist: setMode() calls applyColors(), which uses them unchecked
    // once m_bezel is set.
    setMode(m_mode);
}

void ProgressHUD::setMode(ProgressHUDMode m) {
    // Stored before build() so that a HUD that can't build yet still gets this mode when its panel
    // is made later.
    m_mode = m;
    if (!m_bezel) {
        build();
        if (!m_bezel) return;
    }
    // Takes out whatever the former mode showed, so at most one of indicator, bar and custom view
    // is in the panel. The custom view itself is kept for a later switch back.
    if (m_indicator) m_indicator->removeFromSuperview();
    if (m_bar) m_bar->removeFromSuperview();
    if (m_customView) m_customView->removeFromSuperview();
    m_indicator.reset();
    m_bar.reset();
    switch (m) {
    case ProgressHUDMode::Indeterminate:
        m_indicator = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
        m_bezel->addSubview(m_indicator);
        m_indicator->startAnimating();
        break;
    case ProgressHUDMode::Determinate:
    case ProgressHUDMode::AnnularDeterminate:
        m_bar = std::make_shared<ProgressView>(Rect{0, 0, 120, 4});
        m_bar->setProgress(m_progress);
        m_bezel->addSubview(m_bar);
        break;
    case ProgressHUDMode::CustomView:
        if (m_customView) m_bezel->addSubview(m_customView);
        break;
    case ProgressHUDMode::Text:
        break;
    }
    // A new indicator or bar has not been given contentColor yet.
    applyColors();
    setNeedsLayout();
}

void ProgressHUD::setCustomView(const ViewPtr& v) {
    if (m_customView) m_customView->removeFromSuperview();
    m_customView = v;
    if (m_mode == ProgressHUDMode::CustomView) setMode(m_mode);
}

void ProgressHUD::setProgress(float p) {
    // Clamped to 0..1, so 1.5 is kept as 1. The value is stored even when no bar exists, and
    // setMode() hands it to the next bar.
    m_progress = std::clamp(p, 0.f, 1.f);
    if (m_bar) m_bar->setProgress(m_progress);
}

void ProgressHUD::applyColors() {
    if (!m_bezel) return;
    m_bezel->setBackgroundColor(bezelColor);
    m_bezel->setCornerRadius(cornerRadius);
    m_label->setTextColor(contentColor);
    m_detailsLabel->setTextColor(contentColor);
    if (m_indicator) m_indicator->setColor(contentColor);
    if (m_bar) m_bar->setProgressTintColor(contentColor);
}

void ProgressHUD::layoutSubviews() {
    View::layoutSubviews();
    build();
    if (!m_bezel) return;
    // The colour fields have no setters, so a change to them shows at the next layout.
    applyColors();
    Rect b = bounds();
    // Two margins go inside the panel and two stay outside it. With a width of 320 and a margin of
    // 20, text wraps at 240 and the panel is at most 280 wide for text, if minSizeExtra is 0.
    double maxW = b.width() - 4 * margin;
    ViewPtr indicator = m_indicator                             ? ViewPtr(m_indicator)
                        : m_bar                                 ? ViewPtr(m_bar)
                        : m_mode == ProgressHUDMode::CustomView ? m_customView
                                                                : nullptr;
    Size is = indicator ? indicator->frame().size : Size{0, 0};
    // A view that has no size yet is asked for one, or it would take no room.
    if (indicator && (is.width <= 0 || is.height <= 0)) is = indicator->sizeThatFits(is);
    Size ls = m_label->text().empty() ? Size{0, 0} : m_label->font().measure(m_label->text(), maxW, 0);
    Size ds = m_detailsLabel->text().empty()
                  ? Size{0, 0}
                  : m_detailsLabel->font().measure(m_detailsLabel->text(), maxW, 0);
    double contentW = std::max({is.width, ls.width, ds.width});
    // Heights stack with gaps only between parts that are there. A 120 by 4 bar over a 60 by 20
    // label gives h = 4 + 4 + 20 = 28, so with a margin of 20 the panel is 160 by 68.
    double h = is.height;
    if (ls.height > 0) h += (h > 0 ? 4 : 0) + ls.height;
    if (ds.height > 0) h += (h > 0 ? detailsSpacing : 0) + ds.height;
    double w = contentW + 2 * margin + minSizeExtra;
    double bh = h + 2 * margin;
    if (square) w = bh = std::max(w, bh);
    m_bezel->setFrame({b.midX() - w / 2 + offset.x, b.midY() - bh / 2 + offset.y, w, bh});
    // Centres the stack, which matters when square has made the panel taller. In the 160 by 68
    // case y starts at 20 and the label lands at 28; as a 160 square, y starts at 66.
    double y = (bh - h) / 2;
    if (indicator) {
        indicator->setFrame({(w - is.width) / 2, y, is.width, is.height});
        y += is.height + 4;
    }
    if (ls.height > 0) {
        m_label->setFrame({(w - ls.width) / 2, y, ls.width, ls.height});
        y += ls.height + detailsSpacing;
    }
    if (ds.height > 0) m_detailsLabel->setFrame({(w - ds.width) / 2, y, ds.width, ds.height});
}

void ProgressHUD::showAnimated(Animated animated) {
    build();
    // A hide still pending from an earlier use would otherwise close the HUD just shown.
    if (m_hideTimer) fnd::Scheduler::main().cancel(m_hideTimer);
    m_hideTimer = 0;
    m_showing = true;
    setHidden(false);
    if (isAnimated(animated)) {
        setAlpha(0);
        animate(0.3, [this] { setAlpha(1); });
    } else {
        setAlpha(1);
    }
}

void ProgressHUD::doHide() {
    // A second hide stops here, so completionBlock runs at most once for each show.
    if (!m_showing) return;
    m_showing = false;
    setAlpha(0);
    // Removal may drop the last reference to the HUD, and completionBlock is read after it.
    auto self = std::static_pointer_cast<ProgressHUD>(shared_from_this());
    if (m_indicator) m_indicator->stopAnimating();
    if (removeFromSuperViewOnHide)
        removeFromSuperview();
    else
        setHidden(true);
    if (completionBlock) completionBlock();
}

void ProgressHUD::hideAnimated(Animated animated) {
    if (m_hideTimer) fnd::Scheduler::main().cancel(m_hideTimer);
    m_hideTimer = 0;
    // The model changes at once: an animated hide fades in the host, but the HUD is gone now.
    (void)animated;
    doHide();
}

void ProgressHUD::hideAnimated(Animated animated, double afterDelay) {
    // A new delay replaces the pending one, so the last call decides when the HUD hides.
    if (m_hideTimer) fnd::Scheduler::main().cancel(m_hideTimer);
    std::weak_ptr<View> weak = weak_from_this();
    m_hideTimer = fnd::Scheduler::main().after(std::max(0.0, afterDelay), [weak, animated] {
        if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) {
            // This timer has fired; clearing its id keeps hideAnimated() from cancelling it.
            self->m_hideTimer = 0;
            self->hideAnimated(animated);
        }
    });
}

void ProgressHUD::showWhileExecuting(std::function<void()> task, Animated animated) {
    showAnimated(animated);
    std::weak_ptr<View> weak = weak_from_this();
    // The worker never touches the HUD: it runs the task, then posts the hide to the main queue.
    // The weak reference lets the HUD go away while the task is still running.
    fnd::Scheduler::main().global([weak, task = std::move(task), animated] {
        if (task) task();
        fnd::Scheduler::main().async([weak, animated] {
            if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) self->hideAnimated(animated);
        });
    });
}

ProgressHUDPtr showToast(const ViewPtr& view, const std::string& text, double duration) {
    auto hud = ProgressHUD::showHUDAddedTo(view, Animated::Yes);
    if (!hud) return nullptr;
    hud->setMode(ProgressHUDMode::Text);
    hud->detailsLabel()->setText(text);
    hud->detailsLabel()->setFont(Font::systemFont(15));
    hud->margin = 12;
    hud->setUserInteractionEnabled(false);
    // The delay starts now, and the timer's own hide removes the toast from the view.
    hud->hideAnimated(Animated::Yes, duration);
    return hud;
}

} // namespace portico::ui
