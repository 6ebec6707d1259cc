/*
 * Drives a real page by script and turns asynchronous answers into plain return values. Everything
 * rests on evaluate: waitFor repeats it until a condition is true, the load functions wait that
 * way for readiness, and call uses it to send a bridge command and collect the reply from the
 * frame's answers array.
 */
#include "helpers/gtk/ContainerPage.h"

#include "gtk/WebKitWidget.h"
#include "support/MainLoop.h"

namespace portico::testing {

namespace {

constexpr const char* kAnswerKeeper =
    "<script>window.answers=[];function answered(a){answers.push(a)}</script>";

// The frame's window object in the top page's script.
std::string frameObject(ContainerPage::Frame frame) {
    // The top page's script can reach into the child because both come from the same server.
    return frame == ContainerPage::Frame::Top ? "window" : "frames[0]";
}

} // namespace

void ContainerPage::serveBridgePage(support::LoopbackServer& server) {
    server.serve(kBridgePage, std::string("<html><body>") + kAnswerKeeper +
                                  "<iframe src='/bridge-child.html'></iframe></body></html>");
    server.serve("/bridge-child.html", std::string("<html><body>") + kAnswerKeeper + "</body></html>");
}

ContainerPage::ContainerPage() {
    m_container = PWKWebView::create({0, 0, 375, 667});
    m_window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(m_window, 375, 667);
    gtk_window_set_child(m_window, gtk::webKitWidget(*m_container->myWebView()));
    gtk_window_present(m_window);
}

ContainerPage::~ContainerPage() {
    // The window goes first, while the container still owns the web view shown in it.
    gtk_window_destroy(m_window);
    m_container.reset();
}

bool ContainerPage::load(const std::string& url, const std::string& ready) {
    m_container->myWebView()->loadRequest(webview::URLRequest(url));
    return waitFor(ready);
}

bool ContainerPage::loadBridgePage(const support::LoopbackServer& server) {
    // The !!frames[0] test comes before any use of the child, which may not exist yet.
    return load(server.url(kBridgePage),
                "document.readyState==='complete'&&!!frames[0]&&frames[0].document.readyState==='complete'"
                "&&typeof answered==='function'&&typeof frames[0].answered==='function'");
}

fnd::Value ContainerPage::evaluate(const std::string& script) {
    auto result = support::awaitAnswer<fnd::Result<fnd::Value>>(
        [&](auto done) { m_container->myWebView()->evaluateJavaScript(script, done); },
        std::chrono::seconds(5));
    // A time-out and a failed script both become null, which is not true, so waitFor simply tries
    // again.
    if (!result || !result->ok()) return fnd::Value();
    return **result;
}

bool ContainerPage::waitFor(const std::string& condition, std::chrono::milliseconds timeout) {
    return support::spinUntil([&] { return evaluate(condition) == fnd::Value(true); }, timeout);
}

std::optional<std::string> ContainerPage::call(fnd::Value body, Frame frame, std::chrono::milliseconds wait) {
    if (!body.contains("callbackMethod")) body["callbackMethod"] = "answered";
    const std::string target = frameObject(frame);
    // Emptying answers in the same script as the call keeps an earlier reply from being taken for
    // this one. The final ",true" gives the script a plain result whatever the bridge returns.
    evaluate(target + ".answers=[];" + target + ".QZMJSBridge(" + body.dump() + "),true");
    if (!waitFor(target + ".answers.length>0", wait)) return std::nullopt;
    // Only the first answer counts, and one that is not text gives nullopt, just as a time-out
    // does.
    const fnd::Value answer = evaluate(target + ".answers[0]");
    return answer.is_string() ? std::optional<std::string>(answer.get<std::string>()) : std::nullopt;
}

} // namespace portico::testing
