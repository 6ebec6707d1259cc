/*
 * Checks the JSON helpers in both directions: a container is written as indented text, and text is
 * read back as a dictionary or an array. Input that can't be handled gives an empty optional. The
 * last test covers percent escapes that hold GB 18030 bytes.
 */
#include "web/JsonHelpers.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

using fnd::Value;

TEST(DataTOjsonString, PrettyLayoutThatParsesBackToTheSameValue) {
    // The members are written sorted by key, not in the order given here, so "empty" comes first
    // in the expected text.
    Value v = {{"name", "it's \"quoted\" \\ </script>\n"},
               {"list", {1, 2.5, nullptr, true}},
               {"empty", Value::object()}};
    auto text = dataTOjsonString(v);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "{\n"
                     "  \"empty\" : {},\n"
                     "  \"list\" : [\n"
                     "    1,\n"
                     "    2.5,\n"
                     "    null,\n"
                     "    true\n"
                     "  ],\n"
                     "  \"name\" : \"it's \\\"quoted\\\" \\\\ </script>\\n\"\n"
                     "}");
    // Senders remove the layout's line feeds; the text stays valid JSON of the same value.
    std::string answer = *text;
    // This can't damage the data, because a line feed inside a string is written as a backslash
    // and an n; the raw ones are layout.
    std::erase(answer, '\n');
    EXPECT_EQ(Value::parse(answer), v);
}

TEST(DataTOjsonString, QuoteEscapingOnlyWhenAskedAndOnlyForContainers) {
    Value v = {{"a", "x'y"}};
    // JSON has no \' escape, so this form parses as JSON only after one level of quoting is taken
    // off, as a single-quoted JavaScript literal does.
    EXPECT_EQ(*dataTOjsonString(v, QuoteEscape::Yes), "{\n  \"a\" : \"x\\'y\"\n}");
    EXPECT_EQ(*dataTOjsonString(v), "{\n  \"a\" : \"x'y\"\n}");
    EXPECT_FALSE(dataTOjsonString(Value("text")));
    EXPECT_FALSE(dataTOjsonString(Value(5)));
    EXPECT_EQ(*dataTOjsonString(Value::array()), "[]");
    // Invalid UTF-8 is written as U+FFFD instead of failing.
    EXPECT_TRUE(dataTOjsonString(Value::array({std::string("\xff")})));
}

TEST(JsonReaders, DictionaryAndArray) {
    auto dict = dictionaryWithJsonString(std::string(R"({"a":null,"b":{"c":null},"d":[null]})"));
    ASSERT_TRUE(dict);
    EXPECT_EQ((*dict)["a"], "");              // top-level null becomes the empty text
    EXPECT_TRUE((*dict)["b"]["c"].is_null()); // one level only
    EXPECT_TRUE((*dict)["d"][0].is_null());

    // The wrong kind of container, malformed text and missing text all give the same empty result,
    // so a caller can't tell them apart.
    EXPECT_FALSE(dictionaryWithJsonString(std::string("[1,2]")));
    EXPECT_FALSE(dictionaryWithJsonString(std::string("{bad")));
    EXPECT_FALSE(dictionaryWithJsonString(std::nullopt));

    auto array = arrayWithJsonString(std::string("[1,null,\"x\"]"));
    ASSERT_TRUE(array);
    // Unlike the dictionary reader, this one leaves a top-level null as it is.
    EXPECT_EQ(*array, Value::parse("[1,null,\"x\"]"));
    EXPECT_FALSE(arrayWithJsonString(std::string("{}")));
    EXPECT_FALSE(arrayWithJsonString(std::string("")));
    EXPECT_FALSE(arrayWithJsonString(std::nullopt));
}

} // namespace
} // namespace portico

namespace portico {
namespace {

TEST(StringFromGBK, DecodesRunsOfEscapesAsGb18030) {
    // "中文" in GB 18030 is D6 D0 CE C4.
    EXPECT_EQ(*stringFromGBK("%D6%D0%CE%C4"), "中文");
    // Neighbouring escapes are decoded together, since one character may need two of them: D6
    // alone is refused below, while D6 D0 gives one character.
    EXPECT_EQ(*stringFromGBK("a%D6%D0b%CE%C4c"), "a中b文c");
    // A percent sign with no hex digits after it stays ordinary text.
    EXPECT_EQ(*stringFromGBK("plain text, 100%"), "plain text, 100%");
    EXPECT_EQ(*stringFromGBK("%41%42"), "AB");
    EXPECT_FALSE(stringFromGBK("%D6")); // half a character
}

} // namespace
} // namespace portico
