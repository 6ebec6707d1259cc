// The records the native pages read the customer's JSON into: one small class per module kind and
// element, each filled from one JSON object by the same reading rules.
//
// Reading rules (one reader for every class):
// - a field is read from the JSON key of its own name unless its class renames it ("list",
//   "titles");
// - text fields take a text as it is and a number or a switch as its decimal text; number fields take
//   a number or the number at the start of a text ("150" and 150 both give 150);
// - a list field takes the elements of a JSON array that are objects, each read into its element
//   class; anything that is not an array gives the empty list;
// - an absent, null or other-typed value leaves the field empty ("", 0, no items);
// - a value that is not a JSON object gives no record at all.
// The pages then set the few values they compute (`style_type`, `lineH`, `column`, ...); nothing
// changes a record once it is listed, so cells may read it from any thread.
//
// Any thread for reading; a record is not changed after the page lists it.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace portico {

// The base of every record, so that one row entry can hold any of them.
struct PageRecord {
    virtual ~PageRecord() = default;
};
using PageRecordPtr = std::shared_ptr<const PageRecord>;

// A record's colour text: absent (the cells keep their black) or the text ("" is the clear colour).
using RecordColor = std::optional<std::string>;

// One banner picture.
struct PageItemModel : PageRecord {
    std::string imgurl, link;
    static std::optional<PageItemModel> fromJson(const fnd::Value& object);
};

// The banner: pictures in display order; picture i and item i always describe the same element
// (an element without "imgurl" keeps its place with "").
struct PageScrollModel : PageRecord {
    std::vector<std::string> imageArray;
    std::vector<PageItemModel> itmeModelArray; // from "list"
    float height = 0;
    static std::optional<PageScrollModel> fromJson(const fnd::Value& object);
};

// One icon of an icon grid; `cornerRadius`, `column`, `itemWidth` and `itemHeight` are the page's.
struct NavigationModel : PageRecord {
    std::string imgurl, title, link, cornerRadius, titlesize, titlecolor;
    int column = 0;
    double width = 0, height = 0, itemWidth = 0, itemHeight = 0;
    static std::optional<NavigationModel> fromJson(const fnd::Value& object);
};

// One text line with a small picture on each side (the list and the goods entries share it).
struct ListImgItemModel : PageRecord {
    std::string imgleft;
    float imgleftwidth = 0, imgleftheight = 0;
    std::string text;
    RecordColor textcolor;
    float textsize = 0;
    std::string imgright;
    float imgrightwidth = 0, imgrightheight = 0;
    static std::optional<ListImgItemModel> fromJson(const fnd::Value& object);
};
using GoodsListImgItemModel = ListImgItemModel;

// One entry of a picture list; `type` is set by the page.
struct ListImgModel : PageRecord {
    std::string imgurl, link, type;
    std::vector<ListImgItemModel> itemModelArray; // from "titles"
    static std::optional<ListImgModel> fromJson(const fnd::Value& object);
};
// One entry of a goods list: the same fields.
using GoodsListImgModel = ListImgModel;

// One picture of a picture row.
struct ImgRowItemsModel : PageRecord {
    std::string img, link;
    static std::optional<ImgRowItemsModel> fromJson(const fnd::Value& object);
};

// A row of pictures side by side; `width` is the page's.
struct ImgRowModel : PageRecord {
    std::string type;
    float height = 0, width = 0;
    std::string radius, img, link;
    std::vector<ImgRowItemsModel> itemModelArray; // from "list"
    static std::optional<ImgRowModel> fromJson(const fnd::Value& object);
};

struct TitleImgItemModel : PageRecord {
    std::string imgurl, link;
    static std::optional<TitleImgItemModel> fromJson(const fnd::Value& object);
};

// A title block with pictures.
struct TitleImgModel : PageRecord {
    std::string imgleft, imgright, subtitle;
    float subtitlesize = 0;
    RecordColor subtitlecolor;
    std::string title;
    float titlesize = 0;
    RecordColor titlecolor;
    std::string type;
    std::vector<TitleImgItemModel> itemModelArray; // from "list"
    static std::optional<TitleImgModel> fromJson(const fnd::Value& object);
};

// One goods entry; the pages always set `style_type` to 9.
struct GoodsViewModel : PageRecord {
    std::string title, subtitle, imgurl, link;
    int style_type = 0;
    int font_size = 0;
    std::string layout, add_type, add_num, add_sort, subtitles, param;
    static std::optional<GoodsViewModel> fromJson(const fnd::Value& object);
};

struct MapItemModel : PageRecord {
    std::string imgurl, link, title;
    RecordColor titlecolor;
    float titlesize = 0;
    static std::optional<MapItemModel> fromJson(const fnd::Value& object);
};

// The four- and three-picture modules.
struct MapModel : PageRecord {
    std::vector<MapItemModel> itemModelArray; // from "list"
    std::string type;
    static std::optional<MapModel> fromJson(const fnd::Value& object);
};

// One two-text row: a left and a right line, each a picture, a text and a picture.
struct TwoTextItemModel : PageRecord {
    struct Line {
        std::string imgleft;
        float imgleftwidth = 0, imgleftheight = 0;
        std::string text;
        RecordColor textcolor;
        float textsize = 0;
        std::string imgright;
        float imgrightwidth = 0, imgrightheight = 0;
    };
    Line left, right; // the JSON keys "left_..." and "right_..."
    static std::optional<TwoTextItemModel> fromJson(const fnd::Value& object);
};

// The two-text module; `lineH` is the page's.
struct TwoTextModel : PageRecord {
    std::vector<TwoTextItemModel> itemModelArray; // from "titles"
    std::string link;
    float lineH = 0;
    static std::optional<TwoTextModel> fromJson(const fnd::Value& object);
};

// One entry of the member page's list; `num` is the page's.
struct PersonViewModel : PageRecord {
    std::string title, link, imgurl;
    int num = 0;
    std::string imgleft;
    double imgleftheight = 0, imgleftwidth = 0;
    std::string imgright;
    double imgrightheight = 0, imgrightwidth = 0;
    static std::optional<PersonViewModel> fromJson(const fnd::Value& object);
};

// A picture button at the top right of the member page's header; a size of 0 or less takes the
// default.
struct PersonTopbtnsModel : PageRecord {
    std::string img, url;
    float width = 0, height = 0;
    static std::optional<PersonTopbtnsModel> fromJson(const fnd::Value& object);
};

// A capsule-shaped text button under the member's name; `color` by the inline base-16 rule.
struct PersonTopUsignModel : PageRecord {
    std::string txt, color;
    float size = 0;
    std::string url;
    static std::optional<PersonTopUsignModel> fromJson(const fnd::Value& object);
};

// One icon of the header's icon row: a picture, two title lines and a badge.
struct PersonBtnsModel : PageRecord {
    std::string img;
    float width = 0, height = 0;
    std::string txt;
    float size = 0;
    std::string color, txt1;
    float size1 = 0;
    std::string color1, url, badge;
    static std::optional<PersonBtnsModel> fromJson(const fnd::Value& object);
};

// The member page's header, read from the page's whole "all_data" object; the page sets `bg_color`.
struct PersonTopModel : PageRecord {
    std::string bg_color, bg_img;
    std::vector<PersonTopbtnsModel> topbtnsModelArray;   // from "topbtns"
    std::vector<PersonTopUsignModel> topUsignModelArray; // from "usign"
    std::vector<PersonBtnsModel> btnsModelArray;         // from "btns"
    std::string img, name, text_color, type, show_qd, show_jf;
    static std::optional<PersonTopModel> fromJson(const fnd::Value& object);
};

// The reading rules, for the few values the pages read themselves.
namespace records {
// A colour field: absent or null gives none; otherwise as a text field.
RecordColor color(const fnd::Value& object, std::string_view key);
// A text field: a text as it is, a number or a switch as decimal text, anything else "".
std::string text(const fnd::Value& object, std::string_view key);
// A number field: a number, or the number a text begins with; anything else 0.
double number(const fnd::Value& object, std::string_view key);
// The elements of the array under key that are objects (none when it is no array).
std::vector<const fnd::Value*> objects(const fnd::Value& object, std::string_view key);
// The value under key itself, not a copy (an answer's "all_data" can hold thousands of modules);
// null when it is absent.
const fnd::Value& entry(const fnd::Value& object, std::string_view key);
} // namespace records

} // namespace portico
