/*
 * Decides whether a link belongs to a native page, which page that is, and which tab has the same
 * address. Four patterns from the settings are tried in a fixed order, and the first match gives
 * the page class. The pattern at that class's index is then used again to cut the page's parameter
 * out of the link. plugIntoScreens() installs this as callbacks for the web screens and the native
 * pages, so it has to run before either can route a link through here. The patterns are read again
 * at each lookup.
 */
#include "shell/PrimitiveTool.h"

#include "pages/NativePageRoutes.h"
#include "pages/NativePages.h"
#include "platform/foundation/Regex.h"
#include "settings/SettingsReaders.h"
#include "shell/GXViewController.h"
#include "web/ScreenServices.h"

#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace portico {

namespace {

// Guards the creation and reset of g_tool, not the use of the object behind it.
std::mutex g_toolLock;
std::unique_ptr<PrimitiveTool> g_tool;

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

// The reference outlives the lock and ends with resetPrimitiveTool(). The installed callbacks
// therefore call this again each time instead of keeping a reference.
PrimitiveTool& PrimitiveTool::shareInstance() {
    std::lock_guard lock(g_toolLock);
    if (!g_tool) g_tool = std::make_unique<PrimitiveTool>();
    return *g_tool;
}

// Drops a single trailing slash: "a/" becomes "a", "a//" becomes "a/", and "/" becomes an empty
// string that still counts as a value. Just an empty input gives nullopt.
std::optional<std::string> PrimitiveTool::stringInterceptLink(const std::string& text) {
    if (text.empty()) return std::nullopt;
    if (text.back() == '/') return text.substr(0, text.size() - 1);
    return text;
}

namespace regexpress {

bool getRegExpressResult(const std::optional<std::string>& link, const std::optional<std::string>& pattern) {
    if (!link || !pattern) return false;
    // Without a star the two must be equal, case included. With one, the pattern is compiled as a
    // regular expression just as it stands, so the star repeats the character before it: "abc*"
    // accepts "ab" and "abcc".
    if (pattern->find('*') == std::string::npos) return *link == *pattern;
    // The pattern comes from the settings, the link from a page: the match has a time limit.
    auto compiled = fnd::Regex::compile(*pattern, fnd::Regex::Options::CaseInsensitive);
    return compiled && compiled->firstMatch(*link).has_value();
}

std::string jiequRegExpressResult(const std::string& text, const std::string& pattern) {
    if (text.empty() || pattern.empty()) return {};
    // Indices count UTF-16 units, as the platform's strings do.
    const icu::UnicodeString t = icu::UnicodeString::fromUTF8(text);
    const icu::UnicodeString p = icu::UnicodeString::fromUTF8(pattern);
    const int32_t star = p.indexOf(u'*');
    // When the first star ends the pattern, the text is cut by length and its start is not
    // compared. For "item-*" the star is at 5, so "item-42" gives "42", and "item-", being 5 long,
    // gives "".
    if (star >= 0 && p.length() == star + 1) {
        if (t.length() <= star) return {};
        return utf8(t.tempSubString(star));
    }
    std::vector<icu::UnicodeString> pieces;
    int32_t start = 0;
    for (;;) {
        const int32_t at = p.indexOf(u'*', start);
        if (at < 0) {
            pieces.push_back(p.tempSubString(start));
            break;
        }
        pieces.push_back(p.tempSubString(start, at - start));
        start = at + 1;
    }
    // Lookarounds keep the surrounding pieces out of the result. "a*b" becomes "(?<=a).*.(?=b)",
    // which takes "12" from "a12b"; the final dot demands at least one character. A pattern with
    // no star is a bare lookahead and yields "".
    icu::UnicodeString expression;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i + 1 < pieces.size()) {
            expression = icu::UnicodeString(u"(?<=") + pieces[i] + icu::UnicodeString(u").*.");
        } else {
            expression = expression + icu::UnicodeString(u"(?=") + pieces[i] + icu::UnicodeString(u")");
        }
    }
    auto compiled = fnd::Regex::compile(utf8(expression));
    if (!compiled) return {};
    auto match = compiled->firstMatch(text);
    return match ? match->groups[0].value_or("") : std::string();
}

} // namespace regexpress

// The order of the keys must match kClasses below and the order of the PrimitiveClass values,
// since plugIntoScreens() turns a class into an index here. A setting that is not a string leaves
// its place empty.
std::array<std::string, 4> PrimitiveTool::configuredPatterns() {
    static constexpr const char* kKeys[] = {"nativeMainMatchUrl", "nativeListMatchUrl",
                                            "nativeMemberMatchUrl", "nativeLinkageMatchUrl"};
    std::array<std::string, 4> patterns;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const fnd::Value value = setting(kKeys[i]);
        if (value.is_string()) patterns[i] = value.get<std::string>();
    }
    return patterns;
}

PrimitiveClass PrimitiveTool::classOfPrimitiveWithLink(const std::string& link) const {
    return classOfPrimitiveWithLink(link, configuredPatterns());
}

PrimitiveClass PrimitiveTool::classOfPrimitiveWithLink(const std::string& link,
                                                       const std::array<std::string, 4>& patterns) {
    static constexpr PrimitiveClass kClasses[] = {
        PrimitiveClass::MainViewController, PrimitiveClass::ListViewController,
        PrimitiveClass::PersonViewController, PrimitiveClass::ClassificationListViewController};
    // Link and pattern both lose a trailing slash, so "x/" in the settings matches the link "x".
    // If several patterns match, the one with the lowest index wins.
    const auto cut = stringInterceptLink(link);
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const auto pattern = stringInterceptLink(patterns[i]);
        if (!pattern) continue; // an empty setting never matches
        if (regexpress::getRegExpressResult(cut, pattern)) return kClasses[i];
    }
    return PrimitiveClass::None;
}

void PrimitiveTool::plugIntoScreens() {
    ScreenServices::shared().nativeLinkRoute =
        [](const std::string& link, const ui::ViewControllerPtr& owner) -> std::optional<NativeLinkRoute> {
        const auto& tool = shareInstance();
        const PrimitiveClass cls = tool.classOfPrimitiveWithLink(link);
        if (cls == PrimitiveClass::None) return std::nullopt;
        auto tabs = owner ? std::dynamic_pointer_cast<GXViewController>(owner->tabBarController()) : nullptr;
        NativeLinkRoute route;
        route.tab = tool.numOfPrimitiveWithLink(link, tabs.get(), "");
        const auto patterns = configuredPatterns();
        // Counted from MainViewController, so the class values must be consecutive; at() throws if
        // the result is 4 or more.
        const auto index =
            static_cast<std::size_t>(cls) - static_cast<std::size_t>(PrimitiveClass::MainViewController);
        // Uses the link with its trailing slash: under "item-*", "item-42/" gives "42/".
        const std::string param = regexpress::jiequRegExpressResult(link, patterns.at(index));
        // The page is built when makePage is called, not while routing; class and parameter are
        // captured by value for that.
        route.makePage = [cls, param]() -> ui::ViewControllerPtr { return makeNativePage(cls, param); };
        return route;
    };
    // The native pages open their links through the same router.
    auto& pages = NativePageRoutes::shared();
    pages.tabIndexOfLink = [](const std::string& link, const ui::ViewController& page,
                              const std::string& param) {
        auto tabs = std::dynamic_pointer_cast<GXViewController>(page.tabBarController());
        return shareInstance().numOfPrimitiveWithLink(link, tabs.get(), param);
    };
    pages.pageOfLink = [](const std::string& link) {
        NativePageRoutes::PageOfLink page;
        page.cls = shareInstance().classOfPrimitiveWithLink(link);
        if (page.cls == PrimitiveClass::None) return page;
        const auto index =
            static_cast<std::size_t>(page.cls) - static_cast<std::size_t>(PrimitiveClass::MainViewController);
        page.param = regexpress::jiequRegExpressResult(link, configuredPatterns().at(index));
        return page;
    };
}

std::int64_t PrimitiveTool::numOfPrimitiveWithLink(const std::string& link,
                                                   const GXViewController* controllers,
                                                   const std::string& /*param*/) const {
    // 999 means that no tab has this address, and it is also the answer when there is no tab
    // controller.
    if (!controllers) return 999;
    std::vector<std::string> urls;
    for (const auto& item : controllers->bottomItems)
        urls.push_back(item.btn_url);
    return returnClassNumWithClass(&urls, stringInterceptLink(link));
}

std::int64_t PrimitiveTool::returnClassNumWithClass(const std::vector<std::string>* tabUrls,
                                                    const std::optional<std::string>& link) {
    if (!tabUrls || !link) return 999;
    // Tab addresses are compared exactly as stored; with duplicates the leftmost tab wins.
    for (std::size_t i = 0; i < tabUrls->size(); ++i)
        if ((*tabUrls)[i] == *link) return static_cast<std::int64_t>(i);
    return 999;
}

namespace testing {
// Ends references obtained from shareInstance() earlier; the next call creates a fresh object.
void resetPrimitiveTool() {
    std::lock_guard lock(g_toolLock);
    g_tool.reset();
}
} // namespace testing

} // namespace portico
