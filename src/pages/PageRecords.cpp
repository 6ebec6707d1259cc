/*
 * Reads the objects of a page's answer into typed records. A fromJson fails only when its value is
 * not an object; a missing or unusable field becomes an empty text, 0 or an absent colour, so
 * having a record does not mean its fields were filled. The field helpers at the top decide these
 * defaults for all records. Nested lists go through listOf, which calls the element record's own
 * fromJson and drops the elements that are not objects. Some layout fields read here are later
 * replaced by the code that builds the rows.
 */
#include "pages/PageRecords.h"

#include <cstdint>

namespace portico {

namespace records {

// A missing key and a value without a text form both give "", so callers cannot tell them apart.
// Numbers pass through their text form, so 1 and "1" read alike.
std::string text(const fnd::Value& object, std::string_view key) {
    const fnd::Value* value = fnd::find(object, key);
    if (!value) return "";
    return fnd::textOf(*value).value_or("");
}

// Unlike text(), this keeps an absent colour apart from an empty one: no key gives nothing, while
// a key with "" gives "". A reader can thus fall back to a default only when the answer named no
// colour.
RecordColor color(const fnd::Value& object, std::string_view key) {
    if (!fnd::find(object, key)) return std::nullopt;
    return text(object, key);
}

// Lists, objects and null give 0 and never reach the conversion; numbers, texts and booleans do.
double number(const fnd::Value& object, std::string_view key) {
    const fnd::Value* value = fnd::find(object, key);
    if (!value || !(value->is_number() || value->is_string() || value->is_boolean())) return 0;
    return fnd::floatValue(*value);
}

// The pointers lead into the caller's value, which must outlive them and stay unchanged while they
// are used. The order of the list is kept.
std::vector<const fnd::Value*> objects(const fnd::Value& object, std::string_view key) {
    std::vector<const fnd::Value*> out;
    const fnd::Value* list = fnd::find(object, key);
    if (!list || !list->is_array()) return out;
    for (const auto& element : *list)
        if (element.is_object()) out.push_back(&element);
    return out;
}

// The fallback is static because a reference is returned and has to stay valid after the call. A
// found entry is valid only as long as the object it lies in.
const fnd::Value& entry(const fnd::Value& object, std::string_view key) {
    static const fnd::Value kAbsent;
    const fnd::Value* value = fnd::find(object, key);
    return value ? *value : kAbsent;
}

} // namespace records

namespace {

using records::color;
using records::number;
std::string str(const fnd::Value& o, std::string_view key) {
    return records::text(o, key);
}

float f32(const fnd::Value& o, std::string_view key) {
    return static_cast<float>(number(o, key));
}

// Values beyond the range of int are held at its ends, so 3000000000 gives 2147483647 instead of
// whatever a plain cast would make of it. The kinds of value accepted are those of number().
int i32(const fnd::Value& o, std::string_view key) {
    const fnd::Value* value = fnd::find(o, key);
    if (!value || !(value->is_number() || value->is_string() || value->is_boolean())) return 0;
    const auto n = fnd::intValue(*value);
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return static_cast<int>(n);
}

// Dropped elements leave no gap: a list of a text and two objects gives two records, at 0 and 1.
// An index here is therefore not always the index in the answer.
template <class T> std::vector<T> listOf(const fnd::Value& o, std::string_view key) {
    std::vector<T> out;
    for (const fnd::Value* element : records::objects(o, key))
        if (auto record = T::fromJson(*element)) out.push_back(std::move(*record));
    return out;
}

} // namespace

// An empty object still gives a record, with both texts empty.
std::optional<PageItemModel> PageItemModel::fromJson(const fnd::Value& o) {
    if (!o.is_object()) return std::nullopt;
    PageItemModel m;
    m.imgurl = str(o, "imgurl");
    m.link = str(o, "link");
    return m;
}

std::optional<PageScrollModel> PageScrollModel::fromJson(const fnd::Value& o) {
    if (!o.is_object()) return std::nullopt;
    PageScrollModel m;
    m.itmeModelArray = listOf<PageItemModel>(o, "list");
    // One picture per item, so that picture i and item i stay paired.
    for (const auto& item : m.itmeModelArray)
        m.imageArray.push_back(item.imgurl);
    // Kept in the answer's design units; the page scales it when it asks for the size.
    m.height = f32(o, "height");
    return m;
}

// The home page's icon grid replaces the corner radius, column and item sizes read here, while
// "height" stays and is what its item height is worked out from. The title colour is plain text,
// so a missing one looks the same as an empty one.
std::optional<NavigationModel> NavigationModel::fromJson(const fnd::Value& o) {
    if (!o.is_object()) return std::nullopt;
    NavigationModel m;
    m.imgurl = str(o, "imgurl");
    m.title = str(o, "title");
    m.link = str(o, "link");
    m.cornerRadius = str(o, "cornerRadius");
    m.titlesize = str(o, "titlesize");
    m.titlecolor = str(o, "titlecolor");
    m.column = i32(o, "column");
    m.width = number(o, "width");
    m.height = number(o, "height");
    m.itemWidth = number(o, "itemWidth");
    m.itemHeight = number(o, "itemHeight");
    return m;
}

// One text line with an optional picture on either side; a missing picture shows as an empty
// address and sizes of 0.
std::optional<ListImgItemModel> ListImgItemModel::fromJson(const fnd::Value& o) {
    if (!o.is_object()) return std::nullopt;
    ListImgItemModel m;
    m.imgleft = str(o, "imgleft");
    m.imgleftwidth = f32(o, "imgleftwidth");
    m.imgleftheight = f32(o, "imgleftheight");
    m.text = str(o, "text");
    m.textcolor = color(o, "textcolor");
    m.textsize = f32(o, "textsize");
    m.imgright = str(o, "imgright");
    m.imgrightwidth = f32(o, "imgrightwidth");
    m.imgrightheight = f32(o, "imgrightheight");
    return m;
}

// The lines come from "titles", not from "list" as in most nested records here. The row builders
// overwrite the type read here with the module's or list's type.
std::optional<ListImgModel> ListImgModel::fromJson(const fnd::Value& o) {
    if (!o.is_object()) return std::nullopt;
    ListImgModel m;
    m.imgurl = str(o, "imgurl");
    m.link = str(o, "link");
    m.type = str(o, "type");
    m.itemModelArray = listOf<ListImgItemModel>(o, "titles");
    return m;
}

std::optional<ImgRowItemsModel> ImgRowItemsModel::fromJson(const fnd::Value& o) {
    if (!o.is_object()) return std::nullopt;
    ImgRowItemsModel m;
    m.img = str(o, "img");
    m.link = str(o, "link");
    return m;
}

// The width is replaced when the home page shares out the screen among the pictures. The radius
// stays text and is compared with "1", so the number 1 in the answer works as well. An empty
// picture list still gives a record; it is the row builder that refuses it.
std::optional<ImgRowModel> ImgRowModel::fromJson(const fnd::Value& o) {
    if (!o.is_object()) return std::nullopt;
    ImgRowModel m;
    m.type = str(o, "type");
    m.height = f32(o, "height");
    m.width = f32(o, "width");
    m.radius = str(o, "radius");
    m.img = str(o, "img");
    m.link = str(o, "link");
    m.itemModelArray = listOf<ImgRowItemsModel>(o, "list");
    return m;
}

std::optional<TitleImgItemModel> TitleImgItemModel::fromJson(const fnd::Value& o) {
    if (!o.is_object()) return std::nullopt;
    TitleImgItemModel m;
    m.imgurl = str(o, "imgurl");
    m.link = str(o, "link");
    return m;
}

// The type is stored unchecked. It later decides which of the three title layouts shows the
// record, and an unknown one gives a record but no row.
std::optional<TitleImgModel> TitleImgModel::fromJson(const fnd::Value& o) {
    if (!o.is_object()) return std::nullopt;
    TitleImgModel m;
    m.imgleft = str(o, "imgleft");
    m.imgright = str(o, "imgright");
    m.subtitle = str(o, "subtitle");
    m.subtitlesize = f32(o, "subtitlesize");
    m.subtitlecolor = color(o, "subtitlecolor");
    m.title = str(o, "title");
    m.titlesize = f32(o, "titlesize");
    m.titlecolor = color(o, "titlecolor");
    m.type = str(o, "type");
    m.itemModelArray = listOf<TitleImgItemModel>(o, "list");
    return m;
}

// Both integer fields read as 0 when missing. The home page sets its own style_type over the one
// read here.
std::optional<GoodsViewModel> GoodsViewModel::fromJson(const fnd::Value& o) {
    if (!o.is_object()) return std::nullopt;
    GoodsViewModel m;
    m.title = str(o, "title");
    m.subtitle = str(o, "subtitle");
    m.imgurl = str(o, "imgurl");
    m.link = str(o, "link");
    m.style_type = i32(o, "style_type");
    m.font_size = i32(o, "font_size");
    m.layout = str(o, "layout");
    m.add_type = str(o, "add_type");
    m.add_num = str(o, "add_num");
    m.add_sort = str(o, "add_sort");
    m.subtitles = str(o, "subtitles");
    m.param = str(o, "param");
    return m;
}

std::optional<MapItemModel> MapItemModel::fromJson(const fnd::Value& o) {
    if (!o.is_object()) return std::nullopt;
    MapItemModel m;
    m.imgurl = str(o, "imgurl");
    m.link = str(o, "link");
    m.title = str(o, "title");
    m.titlecolor = color(o, "titlecolor");
    m.titlesize = f32(o, "titlesize");
    return m;
}

// Takes as many items as the list holds, even none, without comparing the number with the layout.
// Code that shows the record has to go by the array's size, not by the row's kind.
std::optional<MapModel> MapModel::fromJson(const fnd::Value& o) {
    if (!o.is_object()) return std::nullopt;
    MapModel m;
    m.itemModelArray = listOf<MapItemModel>(o, "list");
    m.type = str(o, "type");
    return m;
}

namespace {
// Both halves of a two-text line have the same fields under different prefixes: "left_" and "text"
// together read "left_text". The joined key is a temporary that lasts until the helper returns,
// which is long enough for its string_view.
TwoTextItemModel::Line lineOf(const fnd::Value& o, const std::string& side) {
    TwoTextItemModel::Line l;
    l.imgleft = str(o, side + "imgleft");
    l.imgleftwidth = f32(o, side + "imgleftwidth");
    l.imgleftheight = f32(o, side + "imgleftheight");
    l.text = str(o, side + "text");
    l.textcolor = color(o, side + "textcolor");
    l.textsize = f32(o, side + "textsize");
    l.imgright = str(o, side + "imgright");
    l.imgrightwidth = f32(o, side + "imgrightwidth");
    l.imgrightheight = f32(o, side + "imgrightheight");
    return l;
}
} // namespace

// Both sides are always filled in, so an element without "right_" fields has a right line of empty
// texts, zero sizes and no colour.
std::optional<TwoTextItemModel> TwoTextItemModel::fromJson(const fnd::Value& o) {
    if (!o.is_object()) return std::nullopt;
    TwoTextItemModel m;
    m.left = lineOf(o, "left_");
    m.right = lineOf(o, "right_");
    return m;
}

std::optional<TwoTextModel> TwoTextModel::fromJson(const fnd::Value& o) {
    if (!o.is_object()) return std::nullopt;
    TwoTextModel m;
    m.itemModelArray = listOf<TwoTextItemModel>(o, "titles");
    m.link = str(o, "link");
    // Replaced by the summed height of the lines when the record is put into a row.
    m.lineH = f32(o, "lineH");
    return m;
}

// The picture sizes are kept as double here, where most other records narrow theirs to float.
std::optional<PersonViewModel> PersonViewModel::fromJson(const fnd::Value& o) {
    if (!o.is_object()) return std::nullopt;
    PersonViewModel m;
    m.title = str(o, "title");
    m.link = str(o, "link");
    m.imgurl = str(o, "imgurl");
    m.num = i32(o, "num");
    m.imgleft = str(o, "imgleft");
    m.imgleftheight = number(o, "imgleftheight");
    m.imgleftwidth = number(o, "imgleftwidth");
    m.imgright = str(o, "imgright");
    m.imgrightheight = number(o, "imgrightheight");
    m.imgrightwidth = number(o, "imgrightwidth");
    return m;
}

std::optional<PersonTopbtnsModel> PersonTopbtnsModel::fromJson(const fnd::Value& o) {
    if (!o.is_object()) return std::nullopt;
    PersonTopbtnsModel m;
    m.img = str(o, "img");
    m.url = str(o, "url");
    m.width = f32(o, "width");
    m.height = f32(o, "height");
    return m;
}

// The colour is read as plain text, so an absent one cannot be told from an empty one.
std::optional<PersonTopUsignModel> PersonTopUsignModel::fromJson(const fnd::Value& o) {
    if (!o.is_object()) return std::nullopt;
    PersonTopUsignModel m;
    m.txt = str(o, "txt");
    m.color = str(o, "color");
    m.size = f32(o, "size");
    m.url = str(o, "url");
    return m;
}

// Two independent texts, each with its own size and colour; the keys of the second end in 1. The
// badge is kept as text, so a number in the answer arrives as its digits and a missing badge as
// "".
std::optional<PersonBtnsModel> PersonBtnsModel::fromJson(const fnd::Value& o) {
    if (!o.is_object()) return std::nullopt;
    PersonBtnsModel m;
    m.img = str(o, "img");
    m.width = f32(o, "width");
    m.height = f32(o, "height");
    m.txt = str(o, "txt");
    m.size = f32(o, "size");
    m.color = str(o, "color");
    m.txt1 = str(o, "txt1");
    m.size1 = f32(o, "size1");
    m.color1 = str(o, "color1");
    m.url = str(o, "url");
    m.badge = str(o, "badge");
    return m;
}

// The three lists are read independently, so one that is missing or malformed comes out empty
// without affecting the others.
std::optional<PersonTopModel> PersonTopModel::fromJson(const fnd::Value& o) {
    if (!o.is_object()) return std::nullopt;
    PersonTopModel m;
    m.bg_color = str(o, "bg_color");
    m.bg_img = str(o, "bg_img");
    m.topbtnsModelArray = listOf<PersonTopbtnsModel>(o, "topbtns");
    m.topUsignModelArray = listOf<PersonTopUsignModel>(o, "usign");
    m.btnsModelArray = listOf<PersonBtnsModel>(o, "btns");
    // Pairs of a field's address and its key. The first entry spells out std::pair to fix the type
    // of the whole list, so a field added here must have the same type as `img`. The pointers lead
    // into `m`, so the loop writes straight into the record.
    for (auto [field, key] : {std::pair{&m.img, "img"},
                              {&m.name, "name"},
                              {&m.text_color, "text_color"},
                              {&m.type, "type"},
                              {&m.show_qd, "show_qd"},
                              {&m.show_jf, "show_jf"}})
        *field = str(o, key);
    return m;
}

} // namespace portico
