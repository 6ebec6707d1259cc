// The link router: for a link about to be opened, which native content page takes it (home, list,
// member centre, two-pane category, tested in that order), which tab already shows it, and which part
// of the link becomes the native page's parameter.
//
// Patterns are the settings "nativeMainMatchUrl", "nativeListMatchUrl", "nativeMemberMatchUrl" and
// "nativeLinkageMatchUrl". A pattern with "*" is an ICU regular expression matched case-insensitively
// anywhere in the link; one without is compared with the link exactly.
//
// Main queue only.
#pragma once

#include "pages/PrimitiveClass.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace portico {

class GXViewController;

class PrimitiveTool {
public:
    static PrimitiveTool& shareInstance();

    // The configured native-page link patterns, each cut of one trailing "/"; filled once at
    // start-up. The tab bar uses it to tell native tabs from web tabs.
    std::vector<std::string>& primitiveMuArray() { return m_primitiveMuArray; }
    void setPrimitiveMuArray(std::vector<std::string> list) { m_primitiveMuArray = std::move(list); }

    // The text without one trailing "/"; nothing for an empty text.
    static std::optional<std::string> stringInterceptLink(const std::string& text);

    // The page class of the first configured pattern that the link matches (settings read afresh).
    PrimitiveClass classOfPrimitiveWithLink(const std::string& link) const;
    // The same against explicit patterns in the order Main, List, Member, Linkage.
    static PrimitiveClass classOfPrimitiveWithLink(const std::string& link,
                                                   const std::array<std::string, 4>& patterns);

    // The index of the tab whose address equals the link without its trailing "/", or 999.
    // `param` does not influence the answer.
    std::int64_t numOfPrimitiveWithLink(const std::string& link, const GXViewController* controllers,
                                        const std::string& param) const;
    static std::int64_t returnClassNumWithClass(const std::vector<std::string>* tabUrls,
                                                const std::optional<std::string>& link);

    // The four configured patterns, as the settings hold them.
    static std::array<std::string, 4> configuredPatterns();

    // Lets the web page containers send links of native pages here: the tab that shows the link, or
    // else a new page of its class with the part of the link that the pattern's "*" stands for.
    static void plugIntoScreens();

private:
    std::vector<std::string> m_primitiveMuArray;
};

// The pattern work of the router (the text category of the design).
namespace regexpress {
// Whether the link matches the pattern.
bool getRegExpressResult(const std::optional<std::string>& link, const std::optional<std::string>& pattern);
// The part of the text that the pattern's "*" marks; empty when there is none.
std::string jiequRegExpressResult(const std::string& text, const std::string& pattern);
} // namespace regexpress

namespace testing {
void resetPrimitiveTool();
} // namespace testing

} // namespace portico
