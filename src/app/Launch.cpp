#include "app/Launch.h"

#include "app/GetPlist.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/webview/URLRequest.h"
#include "platform/webview/WebView.h"

#include <cctype>
#include <optional>
#include <string>

namespace portico {

namespace {

// "RRGGBB" (an optional "0x" first) as an opaque colour; nothing for other texts.
std::optional<ui::Color> colorFromHex(std::string text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text = text.substr(2);
    }
    if (text.size() != 6) {
        return std::nullopt;
    }
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
    }
    unsigned long rgb = std::stoul(text, nullptr, 16);
    return ui::Color::rgb255(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                             static_cast<int>(rgb & 0xFF));
}

std::optional<ui::Color> settingsColor(std::string_view key) {
    fnd::Value value = GetPlist::getObjectFormKey(key);
    return value.is_string() ? colorFromHex(value.get<std::string>()) : std::nullopt;
}

// The main page: one web view filling the controller's view, titled with the page's title.
class MainPageController : public ui::ViewController {
public:
    explicit MainPageController(std::string url) : m_url(std::move(url)) {}

    void viewDidLoad() override {
        auto content = view();
        content->setBackgroundColor(ui::Color::whiteColor());
        m_webView = std::make_shared<webview::WebView>(content->bounds());
        m_webView->setConstraints(ui::Constraints::fill());
        content->addSubview(m_webView);
        std::weak_ptr<ViewController> weakSelf = weak_from_this();
        m_titleObservation =
            m_webView->observe(webview::WebViewProperty::Title, [weakSelf](webview::WebView& web) {
                if (auto self = weakSelf.lock()) {
                    self->setTitle(web.title());
                }
            });
        if (m_url.empty()) {
            log::warn("Launch", "the settings have no MainUrl");
            return;
        }
        m_webView->loadRequest(webview::URLRequest(m_url));
    }

private:
    std::string m_url;
    std::shared_ptr<webview::WebView> m_webView;
    webview::ObservationToken m_titleObservation;
};

} // namespace

void launchApplication(const LaunchOptions& options, const std::shared_ptr<ui::Window>& window) {
    (void)options;
    fnd::Value mainUrlValue = GetPlist::getObjectFormKey("MainUrl");
    std::string mainUrl = mainUrlValue.is_string() ? mainUrlValue.get<std::string>() : std::string();
    auto root = std::make_shared<MainPageController>(mainUrl);
    auto navigation = ui::NavigationController::create(root);
    auto bar = navigation->navigationBar();
    bar->setTranslucent(false);
    if (auto color = settingsColor("NavBarBgColor")) {
        bar->setBarTintColor(*color);
    }
    if (auto color = settingsColor("NavBarTitleColor")) {
        bar->setTitleTextAttributes(*color);
    }
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
}

} // namespace portico
