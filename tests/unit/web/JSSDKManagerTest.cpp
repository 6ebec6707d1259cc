#include "web/JSSDKManager.h"

#include "platform/webview/ScriptMessage.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

TEST(JSSDKManager, CallbackNamesMustBeIdentifierPaths) {
    for (const char* good : {"cb", "_a", "$", "a1", "app.bridge.done", "A$_.b_2"})
        EXPECT_TRUE(JSSDKManager::isCallbackName(good)) << good;
    for (const char* bad :
         {"", "1a", "a.", ".a", "a..b", "a b", "a(1)", "alert(1);x", "a-b", "a['b']", "a\n", "名字", "a;b"})
        EXPECT_FALSE(JSSDKManager::isCallbackName(bad)) << bad;
    EXPECT_FALSE(JSSDKManager::answerScript({}, "x);alert(1);(", "1"));
}

TEST(JSSDKManager, AnswerScriptNamesTheAskingDocumentAndCarriesEveryTextAsAnExactLiteral) {
    const webview::AnswerTarget asker{"https://shop.example.com", "1-2-3-4", "https://pay.example.com"};
    EXPECT_EQ(*JSSDKManager::answerScript(asker, "done", "1"),
              R"(window.__porticoAnswer&&window.__porticoAnswer("https://shop.example.com","1-2-3-4",)"
              R"("https://pay.example.com","done","1"))");
    // The answer text is one literal, whatever it holds (the literal rules: WebViewTest).
    EXPECT_EQ(*JSSDKManager::answerScript({}, "a.b", "\");}</script>"),
              R"x(window.__porticoAnswer&&window.__porticoAnswer("","","","a.b","\");}<\/script>"))x");
    // The top frame asked: its page world is answered, after the top page's identity is read from
    // its location.
    const webview::AnswerTarget top{"https://shop.example.com", "1-2-3-4", "https://shop.example.com", "5-6"};
    EXPECT_EQ(
        *JSSDKManager::answerScript(top, "done", "'1'"),
        R"((location.protocol==='file:'||location.origin==='null'?location.href:location.origin)===)"
        R"("https://shop.example.com"&&window.__porticoAnswerTop&&window.__porticoAnswerTop("5-6","done","'1'"))");
}

} // namespace
} // namespace portico
