// The window stack of the web page container: opening extra windows, closing them (by command, by
// the swipe, by going back) and going home.
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ProgressHUD.h"
#include "settings/SettingsReaders.h"
#include "web/PWKWebView.h"
#include "web/RootContainer.h"

#include <algorithm>
#include <cmath>

namespace portico {

using webview::WebView;

namespace {

constexpr double kSlideSeconds = 0.3;
constexpr double kSlideBackSeconds = 0.1;
constexpr double kCloseVelocity = 60; // points per second

// Pins of a window that covers the container, shifted right by `left` (a pin of the width).
ui::Constraints windowPins(ui::Pin left) {
    ui::Constraints pins;
    pins.top = ui::Pin::fixed(0);
    pins.bottom = ui::Pin::fixed(0);
    pins.width = ui::Pin::relative(1);
    pins.left = left;
    return pins;
}

} // namespace

// Speed alone can close; otherwise distance decides, whatever the sign of the velocity. With width
// 400 and velocity 20, a shift of 150 gives 350 < 400 and slides back, while 200 gives 400 and
// closes.
PWKWebView::SwipeRelease PWKWebView::swipeRelease(double translationX, double velocityX, double width) {
    if (velocityX > kCloseVelocity) return SwipeRelease::Close;
    // The window's centre still lies left of the container's right edge.
    if (translationX + width / 2 < width) return SwipeRelease::SlideBack;
    return SwipeRelease::Close;
}

void PWKWebView::openNewWindowWithUrl(const std::string& url) {
    // An empty address passes, so it opens a window that loads nothing.
    if (!isLoadableAddress(url)) return;
    myWebView(); // the first window is always there below
    isNewWindows = true;
    startY = -10;

    auto window = makeWindow(false);
    if (progressBarShown() && m_progressView) m_progressView->setHidden(false);
    placeProgressView(*window);

    // The size before the push is the new window's index in the stack: the second window gets tag
    // 1.
    window->setTag(static_cast<long>(m_webArray.size()));
    addSubview(window);
    // Must run before the push, while back() is still the window below; its title is put back when
    // the new window closes.
    if (auto d = delegate()) m_webArray.back().title = d->webViewTitle();
    m_webArray.push_back(WindowEntry{window, std::nullopt, {}, {}});
    observeWindow(m_webArray.back());
    // Set before the load below, so that the first request already carries the agent.
    creatUserAgent();

    // Waits off-screen on the right, then slides in.
    window->setConstraints(windowPins(ui::Pin::relative(1)));
    layoutDelegateView();
    loadAddress(*window, url);
    slideWindow(window, 1, 0, kSlideSeconds, [](PWKWebView&) {});
}

// `from` and `to` are fractions of the container's width, 0 being in place and 1 just off the
// right edge. From 0.25 to 1 at f = 0.5 with width 400, the window stands at 0.625 * 400 = 250.
// The width is read at each step, so a resize during the slide is followed.
void PWKWebView::slideWindow(const std::shared_ptr<WebView>& window, double from, double to, double seconds,
                             std::function<void(PWKWebView&)> done) {
    std::weak_ptr<PWKWebView> weak = self();
    std::weak_ptr<WebView> weakWindow = window;
    ui::animateSteps(
        seconds, ui::AnimationCurve::EaseInOut,
        [weak, weakWindow, from, to](double f) {
            auto container = weak.lock();
            auto moving = weakWindow.lock();
            if (!container || !moving) return;
            moving->setConstraints(windowPins(ui::Pin::fixed((from + (to - from) * f) * container->width())));
            container->layoutDelegateView();
        },
        [weak, done = std::move(done)](bool) {
            // Runs whatever the flag passed in says, since the closing slides rely on `done` to
            // end the transition.
            if (auto container = weak.lock()) done(*container);
        });
}

void PWKWebView::closeWindowWithRefresh(bool reload) {
    // The first window is never closed, and a second close during a slide is ignored.
    if (m_webArray.size() < 2 || m_transitioning) return;
    isNewWindows = false;
    auto below = m_webArray[m_webArray.size() - 2].webView;
    runPageStart(*below);

    m_transitioning = true;
    // Has to follow runPageStart, which can put up the loading HUD.
    if (auto hud = ui::ProgressHUD::HUDForView(self())) hud->hideAnimated(ui::Animated::No);
    auto closing = m_webArray.back().webView;
    // Starts where a swipe left the window: 100 of 400 gives 0.25, so it does not jump back first.
    const double from = width() > 0 ? closing->frame().x() / width() : 0;
    slideWindow(closing, from, 1, kSlideSeconds,
                [reload](PWKWebView& container) { container.finishClosingTop(reload); });
}

void PWKWebView::finishTransition() {
    // Cleared before the pending call, because backtToHome would only queue itself again while it
    // is set.
    m_transitioning = false;
    // What the user asked for during the slide runs now.
    if (auto pending = std::move(m_afterTransition)) {
        // A moved-from function has no guaranteed state, so it is emptied explicitly, and before
        // the call so that anything stored during it survives.
        m_afterTransition = {};
        pending();
    }
}

void PWKWebView::finishClosingTop(bool reload) {
    // The stack is checked again after the slide; even with nothing to close the transition must
    // end, or later closes would be ignored.
    if (m_webArray.size() < 2) return finishTransition();
    auto title = m_webArray[m_webArray.size() - 2].title;
    if (auto d = delegate()) d->setVCTitle(title);
    auto closed = std::move(m_webArray.back());
    // After the pop, back() is the window below, which is the one reloaded; `closed` keeps the
    // removed window alive until it is detached.
    m_webArray.pop_back();
    closed.progressObservation.reset();
    closed.urlObservation.reset();
    closed.webView->removeFromSuperview();
    if (reload) m_webArray.back().webView->reload();
    finishTransition();
}

void PWKWebView::panGRAct(ui::PanGestureRecognizer& recognizer) {
    if (m_webArray.size() < 2 || m_transitioning) return;
    auto current = m_webArray.back().webView;
    const double translation = std::max(0.0, recognizer.translationInView(current.get()).x);
    // The window follows the finger on every call; leftward movement was clamped to 0.
    shiftWindow(*current, translation);
    if (recognizer.state() != ui::GestureState::Ended) return;

    const double velocity = recognizer.velocityInView(recognizer.view().get()).x;
    if (swipeRelease(translation, velocity, width()) == SwipeRelease::Close) {
        closeWindowWithRefresh(fnd::intValue(setting("isCloseNewWindowRefresh")) != 0);
    } else if (width() > 0) {
        slideWindow(current, translation / width(), 0, kSlideBackSeconds, [](PWKWebView&) {});
    }
}

// Lays out at once, so that the frame closeWindowWithRefresh reads is current.
void PWKWebView::shiftWindow(WebView& window, double x) {
    window.setConstraints(windowPins(ui::Pin::fixed(x)));
    layoutIfNeeded();
}

// Page history comes first, then the window itself; in the first window without history nothing
// happens.
void PWKWebView::webviewBack() {
    auto current = myWebView();
    if (current->canGoBack())
        current->goBack();
    else
        closeWindowWithRefresh(false);
}

void PWKWebView::backtToHome(const std::string& url) {
    if (!isLoadableAddress(url)) return;
    auto first = myWebView();
    if (m_webArray.size() == 1) {
        loadAddress(*first, url);
        return;
    }
    if (m_transitioning) {
        // A window is sliding out: go home as soon as it has gone.
        std::weak_ptr<PWKWebView> weak = self();
        // There is one slot, so a later request replaces an earlier one.
        m_afterTransition = [weak, url] {
            if (auto container = weak.lock()) container->backtToHome(url);
        };
        return;
    }
    first = m_webArray.front().webView;
    runPageStart(*first);
    if (auto d = delegate()) d->setVCTitle(m_webArray.front().title);

    // The windows in between go at once; the top one slides out.
    while (m_webArray.size() > 2) {
        // Index 1 is removed until two windows remain: of A, B, C, D, first B and then C go,
        // leaving A and D.
        auto middle = std::move(m_webArray[1]);
        m_webArray.erase(m_webArray.begin() + 1);
        middle.progressObservation.reset();
        middle.urlObservation.reset();
        middle.webView->removeFromSuperview();
    }
    m_transitioning = true;
    slideWindow(m_webArray.back().webView, 0, 1, kSlideSeconds, [url](PWKWebView& container) {
        if (container.m_webArray.size() >= 2) {
            auto top = std::move(container.m_webArray.back());
            container.m_webArray.pop_back();
            top.progressObservation.reset();
            top.urlObservation.reset();
            top.webView->removeFromSuperview();
            // Loads only once the top window is gone; an empty address just uncovers the first
            // window's current page.
            container.loadAddress(*container.m_webArray.front().webView, url);
        }
        container.finishTransition();
    });
}

void PWKWebView::reload() {
    myWebView()->reload();
}

bool PWKWebView::isLoadableAddress(const std::string& url) {
    // Pages and servers hand these addresses over: a window that carries the bridge loads only the
    // web (an empty address loads nothing).
    if (url.empty() || fnd::isHttpUrl(url)) return true;
    log::warn("web", "refused to open an address that is not http or https");
    return false;
}

void PWKWebView::loadAddress(WebView& webView, const std::string& url) {
    if (url.empty() || !isLoadableAddress(url)) return;
    webView.loadRequest(webview::URLRequest(url));
}

bool PWKWebView::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) {
    // Only the window-closing pan is judged here; other recognizers go to the history swipes.
    if (&recognizer != m_panGesture.get()) return historySwipeShouldBegin(recognizer);
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    if (!pan) return true;
    const auto t = pan->translationInView(this);
    if (std::abs(t.x) <= std::abs(t.y)) return false;
    if (m_webArray.size() < 2) return false;
    auto current = m_webArray.back().webView;
    // While the top window has history, the pan is refused and a back swipe is left to the history
    // pans.
    if (current->canGoBack() || t.x < 0) return false;
    auto root = RootContainer::shared();
    return root && root->swipeFunction() == 1;
}

} // namespace portico
