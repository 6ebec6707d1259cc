// Swipes between the pages of a window: a pan from the window's left edge goes back, one from its
// right edge goes forward, while the root container's swipe function is 1. The desktop's back and
// forward (the mouse's buttons, Alt+arrows) follow the same switch.
#include "platform/ui/GestureRecognizer.h"
#include "web/PWKWebView.h"
#include "web/RootContainer.h"

#include <algorithm>
#include <cmath>

namespace portico {

using webview::WebView;

namespace {

constexpr double kSlideBackSeconds = 0.1;

// One of a window's two pans between pages, held by the window.
class HistoryPan : public ui::ScreenEdgePanGestureRecognizer {
public:
    explicit HistoryPan(bool back) : m_back(back) {
        edges = back ? ui::RectEdge::Left : ui::RectEdge::Right;
        maximumNumberOfTouches = 1;
    }
    std::string typeName() const override { return "HistoryPan"; }
    bool back() const { return m_back; }

private:
    bool m_back;
};

int swipeFunction() {
    auto root = RootContainer::shared();
    return root ? root->swipeFunction() : 0;
}

} // namespace

bool PWKWebView::historySwipeMayBegin(bool back, ui::Point translation, bool canGoBack, bool canGoForward,
                                      int swipeFunction) {
    const double x = std::abs(translation.x);
    const double y = std::abs(translation.y);
    if (x < y) return false; // the page scrolls
    if (x > y) {
        if (translation.x < 0 && (back || !canGoForward)) return false;
        if (translation.x > 0 && (!back || !canGoBack)) return false;
    }
    return translation.x != 0 && swipeFunction == 1;
}

void PWKWebView::addHistorySwipes(WebView& window) {
    std::weak_ptr<PWKWebView> weak = self();
    for (bool back : {true, false}) {
        auto pan = std::make_shared<HistoryPan>(back);
        pan->addTarget([weak, back](ui::GestureRecognizer& recognizer) {
            if (auto container = weak.lock())
                container->historySwipeAct(static_cast<ui::PanGestureRecognizer&>(recognizer), back);
        });
        pan->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
        window.addGestureRecognizer(pan);
    }
}

bool PWKWebView::historySwipeShouldBegin(ui::GestureRecognizer& recognizer) {
    auto* pan = dynamic_cast<HistoryPan*>(&recognizer);
    if (!pan) return true;
    auto window = std::dynamic_pointer_cast<WebView>(pan->view());
    if (!window) return false;
    return historySwipeMayBegin(pan->back(), pan->translationInView(window.get()), window->canGoBack(),
                                window->canGoForward(), swipeFunction());
}

void PWKWebView::historySwipeAct(ui::PanGestureRecognizer& pan, bool back) {
    auto window = std::dynamic_pointer_cast<WebView>(pan.view());
    if (!window || m_transitioning) return;
    const double x = pan.translationInView(window.get()).x;
    const double shift = back ? std::max(0.0, x) : std::min(0.0, x);
    switch (pan.state()) {
    case ui::GestureState::Began:
    case ui::GestureState::Changed:
        shiftWindow(*window, shift);
        return;
    case ui::GestureState::Ended: {
        const double velocity = pan.velocityInView(window.get()).x;
        if (swipeRelease(std::abs(shift), back ? velocity : -velocity, width()) == SwipeRelease::Close) {
            if (back)
                window->goBack();
            else
                window->goForward();
        }
        break;
    }
    default:
        break;
    }
    // Released or cancelled: the page goes back to its place.
    if (width() > 0)
        slideWindow(window, shift / width(), 0, kSlideBackSeconds, [](PWKWebView&) {});
    else
        shiftWindow(*window, 0);
}

bool PWKWebView::historyGesture(WebView& webView, bool back) {
    if (swipeFunction() != 1) return false;
    if (back)
        webView.goBack();
    else
        webView.goForward();
    return true;
}

} // namespace portico
