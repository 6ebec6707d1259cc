/*
 * Checks the script that carries an answer back to a web page. The callback name goes into the
 * script as code, so it has to be a dotted path of identifiers, and a refused name yields no
 * script; the answer goes in as one string literal.
 */
#include "web/JSSDKManager.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

TEST(JSSDKManager, CallbackNamesMustBeIdentifierPaths) {
    for (const char* good : {"cb", "_a", "$", "a1", "app.bridge.done", "A$_.b_2"})
        EXPECT_TRUE(JSSDKManager::isCallbackName(good)) << good;
    for (const char* bad :
         {"", "1a", "a.", ".a", "a..b", "a b", "a(1)", "alert(1);x", "a-b", "a['b']", "a\n", "名字", "a;b"})
        EXPECT_FALSE(JSSDKManager::isCallbackName(bad)) << bad;
    EXPECT_FALSE(JSSDKManager::answerScript("x);alert(1);(", "1"));
}

TEST(JSSDKManager, AnswerScriptCallsTheFunctionInTheCallingFrameWithAnExactLiteral) {
    EXPECT_EQ(*JSSDKManager::answerScript("done", "1"),
              R"(if(self.iframeOJB!=null){self.iframeOJB.done("1")}else{done("1")})");

    // The slash of a closing tag is escaped so that the text can't end a script element, and
    // U+2028 and U+2029 are escaped because older JavaScript engines take them as line ends inside
    // a literal.
    const std::vector<std::pair<std::string, std::string>> literals = {
        {"it's", R"("it's")"},
        {"a\\b", R"("a\\b")"},
        {"line\nbreak\r", R"("line\nbreak\r")"},
        {"</script><script>", R"x("<\/script><script>")x"},
        {"\xE2\x80\xA8\xE2\x80\xA9", R"("\u2028\u2029")"},
        {"\"q\"", R"("\"q\"")"},
        {"中文", "\"中文\""},
        {"(null)", "\"(null)\""},
    };
    for (const auto& [text, literal] : literals)
        EXPECT_EQ(JSSDKManager::javaScriptStringLiteral(text), literal);
    // Broken UTF-8 does not break the script.
    EXPECT_EQ(JSSDKManager::javaScriptStringLiteral("a\xff"), "\"a\xEF\xBF\xBD\"");
}

} // namespace
} // namespace portico
