// The load-more control: a footer that sits below the end of a scrolling view's content. When the
// user drags the content until the footer shows, or taps the footer, it turns to "refreshing" and
// runs its action; the owner calls endRefreshing() (back to idle) or endRefreshingWithNoMoreData()
// (it then stays quiet until resetNoMoreData()). State changes asked with the end calls are queued on
// the main queue, in the order asked.
//
// A footer is attached with ScrollView::setRefreshFooter; the scroll view places it, keeps room for
// it in its bottom inset and tells it of scrolling.
//
// Main queue only.
#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/View.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace portico::ui {

class ScrollView;

class RefreshFooter : public View {
public:
    using Action = std::function<void()>;

    static std::shared_ptr<RefreshFooter> footerWithRefreshingBlock(Action action);
    RefreshFooter();
    ~RefreshFooter() override;
    std::string typeName() const override { return "RefreshFooter"; }

    static constexpr double kHeight = 44;

    RefreshState state() const { return m_state; }
    // The state label's text for a state (Idle, Refreshing, NoMoreData).
    void setTitle(const std::string& title, RefreshState state);
    std::shared_ptr<Label> stateLabel() const { return m_label; }

    void beginRefreshing();
    void endRefreshing();
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();

    // --- For the scroll view ---
    void setHost(ScrollView* host) { m_host = host; }
    void scrollViewContentOffsetDidChange();

    void touchesEnded(const Touches& touches) override;
    void layoutSubviews() override;

private:
    void setState(RefreshState state);
    void queue(RefreshState state);

    Action m_action;
    ScrollView* m_host = nullptr;
    RefreshState m_state = RefreshState::Idle;
    std::map<RefreshState, std::string> m_titles;
    std::shared_ptr<Label> m_label;
};

using RefreshFooterPtr = std::shared_ptr<RefreshFooter>;

} // namespace portico::ui
