/*
 * Page records are parsed from JSON whose fields may be missing, of the wrong type, or numbers
 * written as text. The tests fix how far that tolerance goes: a bad field falls back to an empty
 * value and the rest of the record survives, but input that is not an object gives no record at
 * all. They also cover keys whose names differ from the fields they fill.
 */
#include "pages/PageRecords.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

fnd::Value parsed(const char* text) {
    return fnd::Value::parse(text);
}

// A text is read up to where its number ends, so "150px" gives 150, while null and an array give
// 0. A list field that is not an array counts as empty, even when it is a single object that would
// be a valid element.
TEST(PageRecordsTest, NumbersAndTextsConvertBothWaysAndWrongTypesGiveEmptyValues) {
    struct Case {
        const char* object;
        float height;
        std::size_t items;
    };
    const Case cases[] = {
        {R"({"height":150,"list":[{"imgurl":"a"}]})", 150, 1},
        {R"({"height":"150","list":[{"imgurl":"a"},{"imgurl":"b"}]})", 150, 2},
        {R"({"height":"150px","list":"not a list"})", 150, 0},
        {R"({"height":null,"list":null})", 0, 0},
        {R"({"height":[1],"list":{"imgurl":"a"}})", 0, 0},
        {R"({"list":[1,"two",null,{"imgurl":"c"}]})", 0, 1}, // elements that are not objects are skipped
        {R"({})", 0, 0},
    };
    for (const auto& c : cases) {
        auto model = PageScrollModel::fromJson(parsed(c.object));
        ASSERT_TRUE(model) << c.object;
        EXPECT_EQ(model->height, c.height) << c.object;
        EXPECT_EQ(model->itmeModelArray.size(), c.items) << c.object;
        EXPECT_EQ(model->imageArray.size(), c.items) << c.object;
    }
    for (const char* notObject : {"null", "3", R"("text")", "[]"})
        EXPECT_FALSE(PageScrollModel::fromJson(parsed(notObject))) << notObject;
}

// A missing picture is kept as an empty text. Dropping it would move "c" to index 1, and the third
// item would then be shown with the wrong picture.
TEST(PageRecordsTest, BannerPicturesStayPairedWithTheirItemsWhenOneHasNoPicture) {
    auto model = PageScrollModel::fromJson(
        parsed(R"({"list":[{"imgurl":"a","link":"la"},{"link":"lb"},{"imgurl":"c","link":"lc"}]})"));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->imageArray, (std::vector<std::string>{"a", "", "c"}));
    EXPECT_EQ(model->itmeModelArray[2].link, "lc");
}

TEST(PageRecordsTest, RenamedListsAndTextFields) {
    // Titles are read from "titles", so the "list" entry beside them must be ignored. The numeric
    // link becomes the text "9", and the text "14" becomes a number.
    auto list = ListImgModel::fromJson(parsed(
        R"({"imgurl":"p","link":9,"titles":[{"text":"t","textsize":"14","textcolor":"","imgleftwidth":30}],
            "list":[{"text":"wrong key"}]})"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->link, "9");
    ASSERT_EQ(list->itemModelArray.size(), 1u);
    EXPECT_EQ(list->itemModelArray[0].textsize, 14);
    EXPECT_EQ(list->itemModelArray[0].imgleftwidth, 30);
    // An empty colour stays present and so differs from an absent one, which is nullopt.
    EXPECT_EQ(list->itemModelArray[0].textcolor, std::optional<std::string>(""));

    auto map = MapModel::fromJson(parsed(R"({"type":"img4","list":[{"title":"x"}]})"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->itemModelArray.size(), 1u);
    EXPECT_EQ(map->itemModelArray[0].titlecolor, std::nullopt); // absent: the cell keeps black

    // One flat object feeds both halves: the left_ and right_ prefixes decide which side a field
    // belongs to.
    auto two = TwoTextModel::fromJson(parsed(R"({"titles":[{"left_text":"L","right_textsize":20}]})"));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->itemModelArray[0].left.text, "L");
    EXPECT_EQ(two->itemModelArray[0].right.textsize, 20);
    auto row = ImgRowModel::fromJson(parsed(R"({"radius":1,"list":[{"img":"i","link":"l"}]})"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->radius, "1");
    EXPECT_EQ(row->itemModelArray[0].img, "i");
}

} // namespace
} // namespace portico
