// The bar and button changes of the bridge go to the owner screen's bar receiver (jsDelegate); an
// operation the screen does not carry out answers false, and so does any when there is no screen.
#include "web/PWKWebView.h"

namespace portico {

namespace {

// Runs call against the screen and hands back its answer; with a null screen, call is not invoked
// and the result is false. The call is made before toScreen returns, which lets the methods below
// capture their parameters by reference. Storing or postponing it would leave those references
// dangling.
template <typename Call> bool toScreen(const std::shared_ptr<PWKJSDelegate>& screen, Call call) {
    return screen ? call(*screen) : false;
}

} // namespace

bool PWKWebView::jsHiddenTabbar(bool hidden) {
    // The inner call goes to the screen's method of the same name, not back to this one, so there
    // is no recursion.
    return toScreen(jsDelegate(), [&](PWKJSDelegate& s) { return s.jsHiddenTabbar(hidden); });
}
bool PWKWebView::jsHiddenTabbarNonParametric() {
    return toScreen(jsDelegate(), [](PWKJSDelegate& s) { return s.jsHiddenTabbarNonParametric(); });
}
bool PWKWebView::jsHiddenNavBar(bool hidden) {
    return toScreen(jsDelegate(), [&](PWKJSDelegate& s) { return s.jsHiddenNavBar(hidden); });
}
bool PWKWebView::jsHiddenNavBarNonParametric() {
    return toScreen(jsDelegate(), [](PWKJSDelegate& s) { return s.jsHiddenNavBarNonParametric(); });
}
bool PWKWebView::jsShowLeftView(bool show) {
    return toScreen(jsDelegate(), [&](PWKJSDelegate& s) { return s.jsShowLeftView(show); });
}
bool PWKWebView::jsCtrlNavLeftBtnFun(const std::string& fun, const std::string& btnImageUrl, bool forever) {
    // fun and btnImageUrl go through unread, empty or not. They are neighbours of the same type,
    // so swapping them would still compile.
    return toScreen(jsDelegate(),
                    [&](PWKJSDelegate& s) { return s.jsCtrlNavLeftBtnFun(fun, btnImageUrl, forever); });
}
bool PWKWebView::jsCtrlNavRightBtnFun(const std::string& fun, const std::string& btnImageUrl, bool forever) {
    return toScreen(jsDelegate(),
                    [&](PWKJSDelegate& s) { return s.jsCtrlNavRightBtnFun(fun, btnImageUrl, forever); });
}
bool PWKWebView::jsChangeNabbarColor(const ui::Color& color, bool forever) {
    return toScreen(jsDelegate(), [&](PWKJSDelegate& s) { return s.jsChangeNabbarColor(color, forever); });
}
bool PWKWebView::jsChangeTabbarBtnTitle(const TabButtonChange& c) {
    return toScreen(jsDelegate(), [&](PWKJSDelegate& s) {
        // Unpacks the struct into positional arguments, whose order has to follow the screen
        // method's parameter list.
        return s.jsChangeTabbarBtnTitle(c.title, c.font, c.defaultColor, c.selectedColor, c.num,
                                        c.imageDefault, c.imageSelect, c.url, c.function, c.refreshMode,
                                        c.navTitle, c.selectId, c.style);
    });
}
bool PWKWebView::jscontrolTabbarForeverHidden() {
    return toScreen(jsDelegate(), [](PWKJSDelegate& s) { return s.jscontrolTabbarForeverHidden(); });
}
bool PWKWebView::jscontrolNavbarForeverHidden() {
    return toScreen(jsDelegate(), [](PWKJSDelegate& s) { return s.jscontrolNavbarForeverHidden(); });
}
bool PWKWebView::jsChangeNavbarAlpha(const ui::Color& color, double alpha) {
    return toScreen(jsDelegate(), [&](PWKJSDelegate& s) { return s.jsChangeNavbarAlpha(color, alpha); });
}
bool PWKWebView::jsChangeNavbarString(const std::string& title, const std::optional<ui::Color>& color) {
    // A colour of std::nullopt reaches the screen as it is; no default is put in here.
    return toScreen(jsDelegate(), [&](PWKJSDelegate& s) { return s.jsChangeNavbarString(title, color); });
}
bool PWKWebView::jsSlideHideTab(bool hide) {
    return toScreen(jsDelegate(), [&](PWKJSDelegate& s) { return s.jsSlideHideTab(hide); });
}
bool PWKWebView::jsSlideHideNav(bool hide) {
    return toScreen(jsDelegate(), [&](PWKJSDelegate& s) { return s.jsSlideHideNav(hide); });
}

std::weak_ptr<BridgeContainer> PWKWebView::weakBridgeContainer() {
    // Asynchronous device callbacks hold this weak handle, so a pending answer does not keep the
    // container alive.
    return std::static_pointer_cast<BridgeContainer>(self());
}

std::string PWKWebView::currentUrl() {
    // Needs myWebView() to return a web view, since the result is dereferenced directly.
    return myWebView()->URL();
}

} // namespace portico
