/*
 * Follows the host's offset through Idle, Pulling and Refreshing, and holds the content open while
 * the action runs. Offset and drag changes both lead to setState(), which alone changes the host's
 * insets and saves the former top inset for the way back. endRefreshing() comes back through a
 * timer, so the state is still Refreshing when it returns.
 */
#include "platform/ui/RefreshHeader.h"

#include "platform/foundation/Scheduler.h"

namespace portico::ui {

RefreshHeader::RefreshHeader() {
    setBackgroundColor(Color::clear());
}

RefreshHeader::~RefreshHeader() {
    if (m_endTimer) fnd::Scheduler::main().cancel(m_endTimer);
}

bool RefreshHeader::replaceInHost(std::shared_ptr<RefreshHeader>& slot, std::shared_ptr<RefreshHeader> next,
                                  RefreshHost* host) {
    if (next == slot) return false;
    if (slot) {
        // The host pointer is raw, so the old header must lose it before it leaves. An empty next
        // still detaches the old header, although the result is false.
        slot->setHost(nullptr);
        slot->removeFromSuperview();
    }
    slot = std::move(next);
    if (!slot) return false;
    slot->setHost(host);
    return true;
}

// Called by the factory and not the constructor, where a virtual call would not reach a subclass's
// override.
void RefreshHeader::prepare() {
    setHeight(kDefaultHeight);
}

void RefreshHeader::layoutSubviews() {
    View::layoutSubviews();
    placeSubviews();
}

void RefreshHeader::setState(RefreshState state) {
    const RefreshState old = m_state;
    if (state == old) return;
    // Set before the host is touched, so offset changes caused below find Refreshing and are
    // ignored.
    m_state = state;
    if (!m_host) {
        if (state == RefreshState::Refreshing && m_action) m_action();
        return;
    }
    if (state == RefreshState::Refreshing) {
        // The content stays pulled by the header's height while it refreshes.
        EdgeInsets insets = m_host->refreshContentInset();
        // With a top inset of 0 and a height of 54, the inset becomes 54 and the offset -54, which
        // keeps the header in view.
        m_insetTopBefore = insets.top;
        insets.top += height();
        m_host->setRefreshContentInset(insets);
        m_host->setRefreshContentOffset({m_host->refreshContentOffset().x, -insets.top});
        m_pullingPercent = 1;
        if (m_action) {
            auto keep = shared_from_this();
            m_action();
        }
    } else if (old == RefreshState::Refreshing) {
        EdgeInsets insets = m_host->refreshContentInset();
        insets.top = m_insetTopBefore;
        m_host->setRefreshContentInset(insets);
        const Point offset = m_host->refreshContentOffset();
        // Content still at or above its top goes back to rest; a user who has scrolled further
        // down keeps the place.
        if (offset.y <= -insets.top) m_host->setRefreshContentOffset({offset.x, -insets.top});
        m_pullingPercent = 0;
    }
}

void RefreshHeader::beginRefreshing() {
    setState(RefreshState::Refreshing);
}

void RefreshHeader::endRefreshing() {
    // Calls made while an end is pending merge into that one.
    if (m_endTimer) return;
    std::weak_ptr<View> weak = weak_from_this();
    m_endTimer = fnd::Scheduler::main().after(0, [weak] {
        auto self = std::static_pointer_cast<RefreshHeader>(weak.lock());
        if (!self) return;
        self->m_endTimer = 0;
        self->setState(RefreshState::Idle);
    });
}

void RefreshHeader::scrollViewContentOffsetDidChange() {
    if (!m_host || m_state == RefreshState::Refreshing) return;
    const double offsetY = m_host->refreshContentOffset().y;
    const double happenOffsetY = -m_host->refreshContentInset().top;
    if (offsetY > happenOffsetY) {
        if (m_pullingPercent != 0) setPullingPercent(0);
        return;
    }
    // A header without height would make the division below fail.
    const double h = height() > 0 ? height() : kDefaultHeight;
    const double normalToPulling = happenOffsetY - h;
    const double percent = (happenOffsetY - offsetY) / h;
    if (m_host->refreshIsDragging()) {
        setPullingPercent(percent);
        // With no inset and a height of 54, offset -27 gives 0.5, and -60 turns Idle into Pulling.
        // Exactly -54 is not past the threshold, and moving back to it returns to Idle.
        if (m_state == RefreshState::Idle && offsetY < normalToPulling)
            setState(RefreshState::Pulling);
        else if (m_state == RefreshState::Pulling && offsetY >= normalToPulling)
            setState(RefreshState::Idle);
    } else if (m_state == RefreshState::Pulling) {
        // Pulling while no longer dragging means the user let go past the threshold.
        beginRefreshing();
    } else if (percent < 1) {
        setPullingPercent(percent);
    }
}

void RefreshHeader::scrollViewPanStateDidChange() {
    if (!m_host || m_host->refreshIsDragging()) return;
    // Let go past the threshold: refresh; before it: the content goes back.
    if (m_state == RefreshState::Pulling) beginRefreshing();
}

} // namespace portico::ui
