#include "accounts/PageShare.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

TEST(PageShareTest, TitlesDecodeByTheCharsetAndKeepTheirTextWhenTheyCannot) {
    struct Case {
        const char* text;
        std::optional<std::string> charset;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"%E4%BD%A0%E5%A5%BD", "UTF-8", "你好"},
        {"%C4%E3%BA%C3", "GBK", "你好"},
        {"%C4%E3%BA%C3", std::nullopt, "你好"},
        {"50% off", "UTF-8", "50% off"}, // a broken escape: kept
        {"%FF%FE", "UTF-8", "%FF%FE"},   // not UTF-8: kept
        {"plain 'text' \\ \r\n", "UTF-8", "plain 'text' \\ \r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageShare::decodedByCharset(c.text, c.charset), c.expected) << c.text;
}

} // namespace
} // namespace portico
