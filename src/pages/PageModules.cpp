/*
 * Turns the modules of a page's answer into rows, and answers from a row how many items it has,
 * how large and far apart they are, which cell shows them and what a tap opens. The two deal
 * functions look up a builder by type; it parses the record, fills in the fields that depend on
 * the screen and appends rows tagged with a kind. That kind is the key into one table holding the
 * cell, size rule, preparation and tap rule of each kind. Records become read-only when they enter
 * a row, so computed fields must be set before that. The tables are built on first use and only
 * read afterwards.
 */
#include "pages/PageModules.h"

#include "platform/ui/Screen.h"

#include <cmath>
#include <functional>
#include <map>

namespace portico {

// Icon sizes, text heights and picture-row widths are worked out from these metrics while rows are
// built, so rows made for one screen width keep it even when itemSize is later called with other
// metrics.
PageMetrics PageMetrics::current() {
    PageMetrics m;
    m.S = ui::Screen::mainScreen().bounds().size.width;
    m.scale = AutoScale::current();
    return m;
}

int columnCount(const fnd::Value& num) {
    // Read through its text form, so 4 and "4" agree; below 1 would divide by zero or less.
    const auto n = fnd::intValue(fnd::textOf(num).value_or(""));
    // The upper bound also keeps the cast to int in range: 5 stays 5, while 0 and 1001 both give
    // 4.
    return n < 1 || n > 1000 ? 4 : static_cast<int>(n);
}

namespace {

// Moves the record into shared, const storage. Nothing can be changed through a row after this, so
// builders set every computed field first.
template <class T> PageRecordPtr share(T record) {
    return std::make_shared<const T>(std::move(record));
}

// One line per item, each its left text's size plus 15, both scaled: left sizes 14 and 12 give
// H(14) + H(15) + H(12) + H(15). The right text does not enter the sum, and a record without items
// has height 0.
float twoTextHeight(const TwoTextModel& model, const PageMetrics& m) {
    float lineH = 0;
    for (const auto& item : model.itemModelArray)
        lineH += static_cast<float>(m.scale.H(item.left.textsize) + m.scale.H(15));
    return lineH;
}

// Three layouts share one record class, so the kind has to tell their cells apart. An empty result
// means no known layout, and the callers then add no row.
std::string titleKindOf(const std::string& type) {
    if (type == "titleimg1") return "TitleImgModel1";
    if (type == "titleimg2") return "TitleImgModel2";
    if (type == "titleimg3") return "TitleImgModel3";
    return "";
}

// --- Builders: one module (home) or one element (list) appends its rows ---
using Builder = std::function<void(const fnd::Value& object, const std::string& type, const PageMetrics& m,
                                   std::vector<PageRow>& rows)>;

// The left and right three-picture types arrive here under the same kind; the record's own type
// text is what still distinguishes them.
void addMap(const char* kind, const fnd::Value& o, std::vector<PageRow>& rows) {
    if (auto model = MapModel::fromJson(o)) rows.push_back({kind, share(std::move(*model)), {}});
}

void addListImg(const char* kind, const fnd::Value& o, const std::string& type, std::vector<PageRow>& rows) {
    if (auto model = ListImgModel::fromJson(o)) {
        // The type handed in replaces whatever "type" the element itself carried, so the record
        // always names the module or list type it was built for.
        model->type = type;
        rows.push_back({kind, share(std::move(*model)), {}});
    }
}

void addTwoText(const fnd::Value& o, const PageMetrics& m, std::vector<PageRow>& rows) {
    if (auto model = TwoTextModel::fromJson(o)) {
        // Replaces the "lineH" read from the answer. The size rule returns this value unchanged,
        // so the row's height is settled here.
        model->lineH = twoTextHeight(*model, m);
        rows.push_back({"TwoTextModel", share(std::move(*model)), {}});
    }
}

void addGoods(const fnd::Value& o, std::vector<PageRow>& rows) {
    if (auto model = GoodsViewModel::fromJson(o)) {
        // Overrides the "style_type" read from the answer, so the goods rows of one page all carry
        // the same value.
        model->style_type = 9;
        rows.push_back({"GoodsViewModel", share(std::move(*model)), {}});
    }
}

// A missing "list", or one that is not a list, calls nothing, and elements that are not objects
// are passed over. The references point into the module and are good only during the call.
void eachElement(const fnd::Value& module, const std::function<void(const fnd::Value&)>& f) {
    for (const fnd::Value* element : records::objects(module, "list"))
        f(*element);
}

// Keyed by the module's "type". Some builders add one row for the whole module, others one row per
// element, so a row's index is not its module's index. Initialising a function-local static is
// thread-safe, which lets any thread make the first call.
const std::map<std::string, Builder>& homeBuilders() {
    static const std::map<std::string, Builder> table = [] {
        std::map<std::string, Builder> t;
        t["banner"] = [](const fnd::Value& o, const std::string&, const PageMetrics&,
                         std::vector<PageRow>& rows) {
            if (auto model = PageScrollModel::fromJson(o))
                rows.push_back({"PageScrollModel", share(std::move(*model)), {}});
        };
        // The whole icon grid becomes one row: the model stays null and the icons go into `arr`,
        // which is how itemCount knows to count them.
        t["gongge"] = [](const fnd::Value& o, const std::string&, const PageMetrics& m,
                         std::vector<PageRow>& rows) {
            PageRow row{"NavigationModel", nullptr, {}};
            const fnd::Value* num = fnd::find(o, "num");
            // Without "num" an empty value is passed, so the fallback for unusable counts lives in
            // columnCount alone. Its result is at least 1, which the division below relies on.
            const int column = columnCount(num ? *num : fnd::Value());
            eachElement(o, [&](const fnd::Value& element) {
                auto model = NavigationModel::fromJson(element);
                if (!model) return;
                model->cornerRadius = std::string(1, '5'); // every icon gets the corner 5 %
                model->column = column;
                // Rounded down so that a full line never exceeds the screen: 375 over 4 columns
                // gives 93 each, 372 in all. Rounded up, the fourth icon would no longer fit.
                model->itemWidth = std::floor(m.S / column);
                // The 40 is added in design units before scaling: an icon height of 50 gives
                // H(90). This replaces any "itemHeight" from the answer.
                model->itemHeight = m.scale.H(model->height + 40);
                row.arr.push_back(share(std::move(*model)));
            });
            // Added even when no element was usable; the section then has no items.
            rows.push_back(std::move(row));
        };
        // Each element gets a row, and so a section, of its own.
        t["piclist"] = [](const fnd::Value& o, const std::string&, const PageMetrics&,
                          std::vector<PageRow>& rows) {
            eachElement(o, [&](const fnd::Value& element) { addGoods(element, rows); });
        };
        t["img4"] = [](const fnd::Value& o, const std::string&, const PageMetrics&,
                       std::vector<PageRow>& rows) { addMap("FourMapModel", o, rows); };
        t["img3left"] = t["img3right"] = [](const fnd::Value& o, const std::string&, const PageMetrics&,
                                            std::vector<PageRow>& rows) { addMap("ThreeMapModel", o, rows); };
        // The inner `type` is the builder's parameter, the module type passed at the call, and
        // hides the loop variable. One body therefore serves all four keys.
        for (const char* type : {"piclistimgleft_subright", "piclistimgright_subright",
                                 "piclistimgleft_subleft", "piclistimgright_subleft"})
            t[type] = [](const fnd::Value& o, const std::string& type, const PageMetrics&,
                         std::vector<PageRow>& rows) {
                eachElement(
                    o, [&](const fnd::Value& element) { addListImg("ListImgModel", element, type, rows); });
            };
        for (const char* type : {"titleimg1", "titleimg2", "titleimg3"})
            t[type] = [](const fnd::Value& o, const std::string&, const PageMetrics&,
                         std::vector<PageRow>& rows) {
                auto model = TitleImgModel::fromJson(o);
                if (!model) return;
                // Taken before the record is moved into the row, since its type text is no longer
                // reliable afterwards.
                const auto kind = titleKindOf(model->type);
                if (!kind.empty()) rows.push_back({kind, share(std::move(*model)), {}});
            };
        for (const char* type : {"goodslistimgleft_subleft", "goodslistimgleft_subright"})
            t[type] = [](const fnd::Value& o, const std::string& type, const PageMetrics&,
                         std::vector<PageRow>& rows) {
                eachElement(o, [&](const fnd::Value& e) { addListImg("GoodsListImgModel1", e, type, rows); });
            };
        for (const char* type : {"goodslistimgup_subleft", "goodslistimgup_subright"})
            t[type] = [](const fnd::Value& o, const std::string& type, const PageMetrics&,
                         std::vector<PageRow>& rows) {
                // All elements share one section here, so they go into `arr`. The list page's
                // builder for the same types puts each element into a row's model instead.
                PageRow row{"GoodsListImgModel2", nullptr, {}};
                eachElement(o, [&](const fnd::Value& element) {
                    if (auto model = GoodsListImgModel::fromJson(element)) {
                        model->type = type;
                        row.arr.push_back(share(std::move(*model)));
                    }
                });
                rows.push_back(std::move(row));
            };
        t["imgrow"] = [](const fnd::Value& o, const std::string&, const PageMetrics& m,
                         std::vector<PageRow>& rows) {
            auto model = ImgRowModel::fromJson(o);
            // A row without pictures has no width to share out: it shows nothing.
            if (!model || model->itemModelArray.empty()) return;
            // The pictures share the screen's width equally: 3 on a width of 375 get 125 each.
            // With radius "1" each gives up W(10), the room homeSectionLayout uses for insets and
            // gaps. The emptiness check above keeps the divisor from being zero.
            double width = m.S / static_cast<double>(model->itemModelArray.size());
            if (model->radius == "1") width -= m.scale.W(10);
            model->width = static_cast<float>(width);
            rows.push_back({"ImgRowModel", share(std::move(*model)), {}});
        };
        // Each element is a text block with its own "titles", so a module of three elements gives
        // three rows of possibly different heights.
        t["twotext"] = [](const fnd::Value& o, const std::string&, const PageMetrics& m,
                          std::vector<PageRow>& rows) {
            eachElement(o, [&](const fnd::Value& element) { addTwoText(element, m, rows); });
        };
        return t;
    }();
    return table;
}

// Builders here receive a single element, not a module, so none walks a "list" to make rows.
// "banner", "gongge", "piclist" and "imgrow" have no entry, and a list of such a type gives no
// rows.
const std::map<std::string, Builder>& listBuilders() {
    static const std::map<std::string, Builder> table = [] {
        std::map<std::string, Builder> t;
        t["img4"] = [](const fnd::Value& e, const std::string&, const PageMetrics&,
                       std::vector<PageRow>& rows) { addMap("FourMapModel", e, rows); };
        t["img3left"] = t["img3right"] = [](const fnd::Value& e, const std::string&, const PageMetrics&,
                                            std::vector<PageRow>& rows) { addMap("ThreeMapModel", e, rows); };
        for (const char* type : {"piclistimgleft_subright", "piclistimgright_subright",
                                 "piclistimgleft_subleft", "piclistimgright_subleft"})
            t[type] = [](const fnd::Value& e, const std::string& type, const PageMetrics&,
                         std::vector<PageRow>& rows) { addListImg("ListImgModel", e, type, rows); };
        for (const char* type : {"titleimg1", "titleimg2", "titleimg3"})
            t[type] = [](const fnd::Value& e, const std::string&, const PageMetrics&,
                         std::vector<PageRow>& rows) {
                // Each element names its own layout; one without gives no row.
                auto model = TitleImgModel::fromJson(e);
                if (!model) return;
                const auto kind = titleKindOf(model->type);
                if (!kind.empty()) rows.push_back({kind, share(std::move(*model)), {}});
            };
        for (const char* type : {"goodslistimgleft_subleft", "goodslistimgleft_subright"})
            t[type] = [](const fnd::Value& e, const std::string& type, const PageMetrics&,
                         std::vector<PageRow>& rows) { addListImg("GoodsListImgModel1", e, type, rows); };
        // One row per element with the record in `model`, so each section has one item and a tap
        // reads the model rather than `arr`.
        for (const char* type : {"goodslistimgup_subleft", "goodslistimgup_subright"})
            t[type] = [](const fnd::Value& e, const std::string& type, const PageMetrics&,
                         std::vector<PageRow>& rows) { addListImg("GoodsListImgModel2", e, type, rows); };
        t["twotext"] = [](const fnd::Value& e, const std::string&, const PageMetrics& m,
                          std::vector<PageRow>& rows) { addTwoText(e, m, rows); };
        return t;
    }();
    return table;
}

// --- Kinds: cell, size, preparation and taps ---
using SizeRule = std::function<ui::Size(const PageRow&, long item, const PageMetrics&)>;

// Gives null both for an empty pointer and for a record of another class, so one check by the
// caller covers both.
template <class T> const T* recordOf(const PageRecordPtr& p) {
    return dynamic_cast<const T*>(p.get());
}

// Goes by the record's class, not the row's kind. A null pointer or a class not tried here gives
// nothing, while a record whose link was missing in the answer gives an empty string; callers have
// to tell the two apart.
std::optional<std::string> linkOfRecord(const PageRecordPtr& record) {
    if (auto r = recordOf<NavigationModel>(record)) return r->link;
    if (auto r = recordOf<GoodsViewModel>(record)) return r->link;
    if (auto r = recordOf<ListImgModel>(record)) return r->link;
    if (auto r = recordOf<TwoTextModel>(record)) return r->link;
    if (auto r = recordOf<ImgRowItemsModel>(record)) return r->link;
    return std::nullopt;
}

// Where the link of a tap is looked up: in the row's model, in the `arr` record at the item's
// index, or in the picture at that index inside an image row. On the home page the kinds with None
// set the delegate flag instead, so the page hears taps from inside the cell.
enum class Tap { None, Model, ArrItem, RowItem };

// Preparation and tap rule are held once per page because the same kind may be treated differently
// on each.
struct KindRow {
    const char* cell;
    SizeRule size;
    CellPreparation home, list;
    Tap homeTap, listTap;
};

// Only the width is worked out here; the height is used as given, so callers scale it themselves.
ui::Size wideItem(const PageMetrics& m, double height) {
    return {m.S - m.scale.W(10), height};
}

// Every kind a builder writes needs an entry: without one its items have size zero, no cell class
// and no link. A new cell class must also be listed in cellArrayOf.
const std::map<std::string, KindRow>& kindTable() {
    // Preparations: {clear, draw, card, white, delegate}.
    constexpr CellPreparation drawnCard{true, true, true, false, false};
    // Differs from drawnCard only in the delegate flag; the home page uses this one and the list
    // page the other.
    constexpr CellPreparation drawnCardHeard{true, true, true, false, true};
    // The same card look without the drawing step after the record is set.
    constexpr CellPreparation card{true, false, true, false, false};
    static const std::map<std::string, KindRow> table = {
        {"PageScrollModel",
         {"PageScrollCollectionViewCell",
          [](const PageRow& r, long, const PageMetrics& m) {
              auto model = recordOf<PageScrollModel>(r.model);
              // The banner's height is in design units and is scaled here, on each call. Without a
              // record the height is 0.
              return ui::Size{m.S, m.scale.H(model ? model->height : 0)};
          },
          {false, false, false, false, true},
          {},
          Tap::None,
          Tap::None}},
        {"NavigationModel",
         {"NavigationCollectionViewCell",
          [](const PageRow& r, long item, const PageMetrics&) {
              // An index outside the icons gives an empty size instead of reading past the end.
              if (item < 0 || item >= static_cast<long>(r.arr.size())) return ui::Size{};
              auto model = recordOf<NavigationModel>(r.arr[static_cast<std::size_t>(item)]);
              return model ? ui::Size{model->itemWidth, model->itemHeight} : ui::Size{};
          },
          {true, true, false, true, false},
          {},
          Tap::ArrItem,
          Tap::None}},
        {"GoodsViewModel",
         {"GoodsViewCollectionViewCell",
          [](const PageRow&, long, const PageMetrics& m) {
              return ui::Size{m.S, m.scale.H(100)};
          },
          {},
          {false, false, true, false, false},
          Tap::Model,
          Tap::Model}},
        {"FourMapModel",
         {"FourMapCollectionViewCell",
          [](const PageRow&, long, const PageMetrics& m) { return wideItem(m, m.scale.H(200)); },
          drawnCardHeard, drawnCard, Tap::None, Tap::None}},
        {"ThreeMapModel",
         {"ThreeMapCollectionViewCell",
          [](const PageRow&, long, const PageMetrics& m) { return wideItem(m, m.scale.H(200)); },
          drawnCardHeard, drawnCard, Tap::None, Tap::None}},
        {"ListImgModel",
         {"ListLeftImgCollectionViewCell",
          [](const PageRow&, long, const PageMetrics& m) { return wideItem(m, m.scale.H(130)); }, card, card,
          Tap::Model, Tap::Model}},
        {"TitleImgModel1",
         {"TitleImgCollectionViewCell",
          [](const PageRow&, long, const PageMetrics& m) {
              // Half the width that remains after W(30), plus H(80). At a scale of 1 and a width
              // of 375 that is 345 * 0.5 + 80 = 252.5.
              return wideItem(m, (m.S - m.scale.W(30)) * 0.5 + m.scale.H(80));
          },
          drawnCardHeard, drawnCard, Tap::None, Tap::None}},
        {"TitleImgModel2",
         {"TitleImg2CollectionViewCell",
          [](const PageRow&, long, const PageMetrics& m) {
              return wideItem(m, (m.S - m.scale.W(30)) * 0.5 + m.scale.H(80));
          },
          drawnCardHeard, drawnCard, Tap::None, Tap::None}},
        {"TitleImgModel3",
         {"TitleImg3CollectionViewCell",
          [](const PageRow&, long, const PageMetrics& m) {
              // A third of the remaining width instead of a half: at a scale of 1 and a width of
              // 375, 335 / 3 + 80 is about 191.7.
              return wideItem(m, (m.S - m.scale.W(40)) / 3 + m.scale.H(80));
          },
          drawnCardHeard, drawnCard, Tap::None, Tap::None}},
        {"GoodsListImgModel1",
         {"GoodsView2CollectionViewCell",
          [](const PageRow&, long, const PageMetrics& m) { return wideItem(m, m.scale.H(160)); }, card, card,
          Tap::Model, Tap::Model}},
        {"GoodsListImgModel2",
         {"GoodsView3CollectionViewCell",
          [](const PageRow&, long, const PageMetrics& m) {
              // Sized so that two fit in a line on the home page: at a scale of 1 and a width of
              // 375 each is 177.5, and two of them with one gap of 10 and two insets of 5 make
              // exactly 375.
              return ui::Size{m.S * 0.5 - m.scale.W(10), m.scale.H(310)};
          },
          card, card, Tap::ArrItem, Tap::Model}},
        {"ImgRowModel",
         {"ImgRowCollectionViewCell",
          [](const PageRow& r, long, const PageMetrics&) {
              auto model = recordOf<ImgRowModel>(r.model);
              // The width was settled by the builder; the height is the answer's number, used
              // without scaling.
              return model ? ui::Size{model->width, model->height} : ui::Size{};
          },
          {},
          {},
          Tap::RowItem,
          Tap::None}},
        {"TwoTextModel",
         {"TwoTextCollectionViewCell",
          [](const PageRow& r, long, const PageMetrics& m) {
              // The height was summed when the row was built, so it is not scaled again.
              auto model = recordOf<TwoTextModel>(r.model);
              return ui::Size{m.S, model ? model->lineH : 0};
          },
          {true, false, false, true, false},
          {true, false, false, true, false},
          Tap::Model,
          Tap::Model}},
    };
    return table;
}

// The pointer leads into a table that lives as long as the program, so it may be kept. Null stands
// for an unknown kind, which every caller has to handle.
const KindRow* kindOf(const std::string& kind) {
    const auto& table = kindTable();
    auto it = table.find(kind);
    return it == table.end() ? nullptr : &it->second;
}

} // namespace

std::vector<PageRow> dealHomeModules(const fnd::Value& allData, const PageMetrics& m) {
    std::vector<PageRow> rows;
    if (!allData.is_array()) return rows;
    const auto& builders = homeBuilders();
    for (const auto& module : allData) {
        if (!module.is_object()) continue;
        const fnd::Value* type = fnd::find(module, "type");
        // A type that is not text, such as a number, is skipped rather than converted.
        if (!type || !type->is_string()) continue;
        auto it = builders.find(type->get<std::string>());
        if (it != builders.end()) it->second(module, it->first, m, rows);
    }
    return rows;
}

// The list's type picks the builder once for all elements; an element's own "type" matters only to
// the title layouts, which choose their kind by it.
std::vector<PageRow> dealListElements(const std::string& listType, const fnd::Value& list,
                                      const PageMetrics& m) {
    std::vector<PageRow> rows;
    const auto& builders = listBuilders();
    auto it = builders.find(listType);
    if (it == builders.end() || !list.is_array()) return rows;
    for (const auto& element : list)
        if (element.is_object()) it->second(element, listType, m, rows);
    return rows;
}

long itemCount(const PageRow& row) {
    // These two kinds come in both forms. Six elements of a home module lie in `arr` with no model
    // and count as 6; a list page row has a model and counts as 1.
    if (row.type == "NavigationModel" || row.type == "GoodsListImgModel2")
        return row.model ? 1 : static_cast<long>(row.arr.size());
    if (auto model = recordOf<ImgRowModel>(row.model)) return static_cast<long>(model->itemModelArray.size());
    return 1;
}

// The item index matters only to kinds whose items carry their own sizes; an unknown kind gives
// size zero.
ui::Size itemSize(const PageRow& row, long item, const PageMetrics& m) {
    auto kind = kindOf(row.type);
    return kind ? kind->size(row, item, m) : ui::Size{};
}

SectionLayout homeSectionLayout(const PageRow& row, const PageMetrics& m) {
    const ui::EdgeInsets sides{0, 5, 0, 5};
    // The icon widths already use up the line, so an inset or gap would push the last icon out of
    // it.
    if (row.type == "NavigationModel") return {};
    if (auto model = recordOf<ImgRowModel>(row.model)) {
        // Matches the W(10) the builder took from each picture: at a scale of 1, 3 pictures on 375
        // are 115 wide, and 345 plus two gaps of 10 and two insets of 5 is 375 again.
        if (model->radius == "1") return {sides, m.scale.W(10), m.scale.H(10)};
        // Here the widths alone add up to the screen's width, so there is no room for insets or
        // gaps between pictures.
        return {{}, 0, m.scale.H(10)};
    }
    return {sides, m.scale.W(10), m.scale.H(10)};
}

SectionLayout listSectionLayout(const PageMetrics& m) {
    return {{0, 5, 0, 5}, m.scale.H(10), m.scale.H(10)};
}

std::string cellClassOf(const std::string& kind) {
    auto row = kindOf(kind);
    return row ? row->cell : "";
}

CellPreparation cellPreparationOf(PageKindId page, const PageRow& row) {
    auto kind = kindOf(row.type);
    if (!kind) return {};
    // A copy, so the change below stays with this row and never reaches the shared table.
    CellPreparation p = page == PageKindId::Home ? kind->home : kind->list;
    if (page == PageKindId::Home && row.type == "ImgRowModel") {
        auto model = recordOf<ImgRowModel>(row.model);
        // Whether an image row is a card depends on its record, not its kind, so the table cannot
        // hold it. A row without a record is no card.
        p.cardStyle = model && model->radius == "1";
    }
    return p;
}

// Nothing means that the item opens no link on this page; an empty string is still possible when
// the answer gave no link.
std::optional<std::string> tapLinkOf(PageKindId page, const PageRow& row, long item) {
    auto kind = kindOf(row.type);
    if (!kind) return std::nullopt;
    switch (page == PageKindId::Home ? kind->homeTap : kind->listTap) {
    case Tap::None:
        return std::nullopt;
    case Tap::Model:
        return linkOfRecord(row.model);
    case Tap::ArrItem:
        // The index comes from the caller, so it is checked before the cast to an unsigned type,
        // where -1 would become a huge number.
        if (item < 0 || item >= static_cast<long>(row.arr.size())) return std::nullopt;
        return linkOfRecord(row.arr[static_cast<std::size_t>(item)]);
    case Tap::RowItem: {
        auto model = recordOf<ImgRowModel>(row.model);
        if (!model || item < 0 || item >= static_cast<long>(model->itemModelArray.size()))
            return std::nullopt;
        return model->itemModelArray[static_cast<std::size_t>(item)].link;
    }
    }
    // Every enumerator returns above; this line covers the path the language still allows past the
    // switch.
    return std::nullopt;
}

// Has to cover each cell class the page's builders can lead to. The list page leaves out the
// banner, icon grid and image row cells, as its builders never make those kinds.
const std::vector<std::string>& cellArrayOf(PageKindId page) {
    static const std::vector<std::string> home = {
        "PageScrollCollectionViewCell", "NavigationCollectionViewCell", "GoodsViewCollectionViewCell",
        "FourMapCollectionViewCell",    "ThreeMapCollectionViewCell",   "ListLeftImgCollectionViewCell",
        "TitleImgCollectionViewCell",   "TitleImg2CollectionViewCell",  "TitleImg3CollectionViewCell",
        "GoodsView2CollectionViewCell", "GoodsView3CollectionViewCell", "ImgRowCollectionViewCell",
        "TwoTextCollectionViewCell"};
    static const std::vector<std::string> list = {
        "GoodsViewCollectionViewCell",   "FourMapCollectionViewCell",    "ThreeMapCollectionViewCell",
        "ListLeftImgCollectionViewCell", "TitleImgCollectionViewCell",   "TitleImg2CollectionViewCell",
        "TitleImg3CollectionViewCell",   "GoodsView2CollectionViewCell", "GoodsView3CollectionViewCell",
        "TwoTextCollectionViewCell"};
    return page == PageKindId::Home ? home : list;
}

} // namespace portico
