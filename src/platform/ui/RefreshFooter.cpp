/*
 * Turns scrolling and taps into one refreshing state and runs the action on entering it. Both
 * triggers go through beginRefreshing(), which acts only from Idle, while the end calls are posted
 * with queue() and reach setState() later. The label's text comes from the titles kept per state.
 */
#include "platform/ui/RefreshFooter.h"

#include "platform/foundation/Scheduler.h"
#include "platform/ui/ScrollView.h"

namespace portico::ui {

std::shared_ptr<RefreshFooter> RefreshFooter::footerWithRefreshingBlock(Action action) {
    auto footer = std::make_shared<RefreshFooter>();
    footer->m_action = std::move(action);
    footer->addSubview(footer->m_label);
    return footer;
}

RefreshFooter::RefreshFooter() : View(Rect(0, 0, 0, kHeight)) {
    setBackgroundColor(Color::clear());
    m_label = std::make_shared<Label>();
    m_label->setTextAlignment(TextAlignment::Center);
    m_label->setFont(Font::systemFont(14));
    m_label->setTextColor(Color::black());
    m_label->setConstraints(Constraints::fill());
}

RefreshFooter::~RefreshFooter() = default;

void RefreshFooter::setTitle(const std::string& title, RefreshState state) {
    m_titles[state] = title;
    // A title for another state is only stored; setState() shows it when that state comes.
    if (state == m_state) m_label->setText(title);
}

void RefreshFooter::setState(RefreshState state) {
    if (state == m_state) return;
    m_state = state;
    auto it = m_titles.find(state);
    // A state with no title clears the label rather than leaving the former state's text.
    m_label->setText(it == m_titles.end() ? "" : it->second);
    if (state == RefreshState::Refreshing && m_action) {
        // The action may drop the owner's last reference to the footer while it runs.
        auto keep = shared_from_this();
        m_action();
    }
}

void RefreshFooter::beginRefreshing() {
    if (m_state == RefreshState::Idle) setState(RefreshState::Refreshing);
}

void RefreshFooter::queue(RefreshState state) {
    // Each change waits for the ones asked before it.
    std::weak_ptr<View> weak = weak_from_this();
    fnd::Scheduler::main().async([weak, state] {
        if (auto self = std::static_pointer_cast<RefreshFooter>(weak.lock())) self->setState(state);
    });
}

void RefreshFooter::endRefreshing() {
    queue(RefreshState::Idle);
}
void RefreshFooter::endRefreshingWithNoMoreData() {
    queue(RefreshState::NoMoreData);
}
void RefreshFooter::resetNoMoreData() {
    queue(RefreshState::Idle);
}

void RefreshFooter::scrollViewContentOffsetDidChange() {
    if (!m_host || m_state != RefreshState::Idle || !m_host->isDragging()) return;
    const double contentHeight = m_host->contentSize().height;
    // With no content, a 600 high view would already reach past 0 + 44 and load at the first drag.
    if (contentHeight <= 0) return;
    // The footer has come into view below the content's end.
    const double visibleBottom = m_host->contentOffset().y + m_host->bounds().height();
    // The whole footer must show. With content 1000 high, a view of 600 and a footer of 44, this
    // starts at offset 444. Content shorter than the view can start it at offset 0.
    if (visibleBottom >= contentHeight + height()) beginRefreshing();
}

void RefreshFooter::touchesEnded(const Touches& touches) {
    View::touchesEnded(touches);
    beginRefreshing();
}

void RefreshFooter::layoutSubviews() {
    View::layoutSubviews();
    auto it = m_titles.find(m_state);
    // Writes only a text that differs, so repeated layouts leave the label alone.
    if (it != m_titles.end() && m_label->text() != it->second) m_label->setText(it->second);
}

} // namespace portico::ui
