/*
 * Turns page records into the views inside module cells, from shared helpers up through item views
 * to the cells themselves. A page makes a cell through moduleCellMaker, gives it a record with
 * setModel and, for kinds that draw on request, then calls drawNavigationView. Each cell here asks
 * for its own record type by dynamic cast, so a null record or one of another type places no new
 * content. Taps travel the other way: an item view's callback reaches the cell through a weak
 * pointer, and the cell passes the link or item to its delegate if that is still alive.
 */
#include "pages/ModuleCells.h"

#include "core/AutoScale.h"
#include "core/ImageLoader.h"
#include "core/helpers/ImageHelpers.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Screen.h"
#include "settings/ColorHelpers.h"

#include <map>

namespace portico {

namespace {
double screenWidth() {
    return ui::Screen::mainScreen().bounds().size.width;
}
AutoScale scale() {
    return AutoScale::current();
}
// The bottom layout margin of a picture view (the platform's default inset).
constexpr double kLayoutMargin = 8;
} // namespace

// --- Shared rules ---

void ModuleCell::clearContent() {
    // Walks a copy of the subview list, because removing a view from its parent changes the
    // parent's own list during the loop. The copy also keeps each view alive until its removal is
    // done.
    auto content = contentView();
    const auto subviews = content->subviews();
    for (const auto& sub : subviews)
        sub->removeFromSuperview();
}

ui::Color recordColor(const RecordColor& text) {
    // Absent and empty are different cases: only a missing value stops here, while an empty text
    // goes on to the hex rule.
    if (!text) return ui::Color::black();
    return colorWithHexNumber(*text);
}

std::shared_ptr<ui::ImageView> pictureView(const ui::Rect& frame, const std::string& url) {
    auto view = std::make_shared<ui::ImageView>(frame);
    // Clipping keeps the picture inside the frame, which the rounded corners set by
    // NavigationItemView also depend on.
    view->setClipsToBounds(true);
    ImageLoader::setImageWithURL(view, url);
    return view;
}

std::shared_ptr<ui::Label> textLabel(const ui::Rect& frame, const std::string& text, double fontSize,
                                     const ui::Color& color, ui::TextAlignment alignment) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setFont(ui::Font::systemFont(fontSize));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    return label;
}

// The keys must match the names the pages register and dequeue under. The table is built once, on
// the first call, and each maker returns a new cell. An unknown name gives an empty function,
// which throws std::bad_function_call if it is called, so a name added to a page's list needs an
// entry here too.
ModuleCellMaker moduleCellMaker(const std::string& className) {
    static const std::map<std::string, ModuleCellMaker> makers = {
        {"PageScrollCollectionViewCell", [] { return std::make_shared<PageScrollCollectionViewCell>(); }},
        {"NavigationCollectionViewCell", [] { return std::make_shared<NavigationCollectionViewCell>(); }},
        {"GoodsViewCollectionViewCell", [] { return std::make_shared<GoodsViewCollectionViewCell>(); }},
        {"FourMapCollectionViewCell", [] { return std::make_shared<FourMapCollectionViewCell>(); }},
        {"ThreeMapCollectionViewCell", [] { return std::make_shared<ThreeMapCollectionViewCell>(); }},
        {"ListLeftImgCollectionViewCell", [] { return std::make_shared<ListLeftImgCollectionViewCell>(); }},
        {"TitleImgCollectionViewCell", [] { return std::make_shared<TitleImgCollectionViewCell>(); }},
        {"TitleImg2CollectionViewCell", [] { return std::make_shared<TitleImg2CollectionViewCell>(); }},
        {"TitleImg3CollectionViewCell", [] { return std::make_shared<TitleImg3CollectionViewCell>(); }},
        {"GoodsView2CollectionViewCell", [] { return std::make_shared<GoodsView2CollectionViewCell>(); }},
        {"GoodsView3CollectionViewCell", [] { return std::make_shared<GoodsView3CollectionViewCell>(); }},
        {"ImgRowCollectionViewCell", [] { return std::make_shared<ImgRowCollectionViewCell>(); }},
        {"TwoTextCollectionViewCell", [] { return std::make_shared<TwoTextCollectionViewCell>(); }},
    };
    auto it = makers.find(className);
    return it == makers.end() ? ModuleCellMaker{} : it->second;
}

// --- Item views ---

void NavigationItemView::drawViewWithImage(const std::string& image, const std::string& text,
                                           double cornerRadius, double font,
                                           const std::optional<ui::Color>& textColor, float imgH,
                                           float imgW) {
    // The height comes before the width in this method's parameters. The icon is centred across
    // the item and sits 8 design points above its middle: at scale 1, a 40 × 40 icon in a 90 × 90
    // item gets x = 25 and y = 45 - 8 - 20 = 17.
    const AutoScale s = scale();
    const ui::Rect b = bounds();
    const double w = s.W(imgW), h = s.H(imgH);
    imageView = pictureView({b.width() / 2 - w / 2, b.height() / 2 - s.H(8) - h / 2, w, h}, image);
    // The radius is a fraction of 50 design points, not of the icon's size: 0.4 gives 20 points at
    // scale 1, which makes a 40-point icon round.
    imageView->setCornerRadius(s.W(50) * cornerRadius);
    addSubview(imageView);
    // The caption is placed from the icon's bottom layout margin, not its edge. At scale 1 an icon
    // ending at 57 puts the caption at 57 - 8 + 10 = 59.
    const double top = imageView->frame().maxY() - kLayoutMargin + s.H(10);
    label = textLabel({0, top, b.width(), s.H(30)}, text, font, textColor.value_or(ui::Color::black()),
                      ui::TextAlignment::Center);
    addSubview(label);
}

void MultiMapItemView::drawViewWithImage(const std::string& image, const std::string& text, float imgW,
                                         float imgH, const std::string& itemLink, float font,
                                         const RecordColor& titlecolor) {
    const AutoScale s = scale();
    const ui::Rect b = bounds();
    // The width and height are already in screen points, as addTile passes the tile's own frame,
    // so they are not scaled again; the font size below is.
    imageView = pictureView({b.width() / 2 - imgW / 2.0, 0, imgW, imgH}, image);
    addSubview(imageView);
    // The caption ends at the picture's bottom margin: in a tile 100 points high at scale 1 it
    // covers 72 to 92.
    const double bottom = imageView->frame().maxY() - kLayoutMargin;
    label = textLabel({0, bottom - s.H(20), b.width(), s.H(20)}, text, s.W(font), recordColor(titlecolor),
                      ui::TextAlignment::Center);
    addSubview(label);
    link = itemLink;
}

void MultiMapItemView::touchesBegan(const ui::Touches&) {
    // Calling an empty std::function throws, so a tile without a handler ignores the touch.
    if (didSelectMultiMapViewItem) didSelectMultiMapViewItem(link);
}

void TwoTextItemView::drawView(const TwoTextItemModel& item) {
    const AutoScale s = scale();
    const double S = screenWidth();
    // Both labels share one frame, and only their alignment puts the texts at opposite ends. The
    // height follows the left text's size alone: 14 gives 14 + 15 = 29 points at scale 1.
    // TwoTextCollectionViewCell repeats this sum to stack its rows, so the two must change
    // together.
    const double height = s.H(item.left.textsize) + s.H(15);
    leftLabel = textLabel({s.W(10), 0, S - s.W(20), height}, item.left.text, s.W(item.left.textsize),
                          recordColor(item.left.textcolor), ui::TextAlignment::Left);
    leftLabel->setNumberOfLines(1);
    rightLabel = textLabel({s.W(10), 0, S - s.W(20), height}, item.right.text, s.W(item.right.textsize),
                           recordColor(item.right.textcolor), ui::TextAlignment::Right);
    addSubview(leftLabel);
    addSubview(rightLabel);
}

void BannerView::ensureViews() {
    // Makes the scroll view and dots on first use, and later calls return here. The dots are added
    // second so that they lie above the pictures.
    if (m_scroll) return;
    m_scroll = std::make_shared<ui::ScrollView>();
    m_scroll->pagingEnabled = true;
    m_scroll->showsHorizontalScrollIndicator = false;
    m_scroll->setConstraints(ui::Constraints::fill());
    addSubview(m_scroll);
    m_dots = std::make_shared<ui::PageControl>();
    addSubview(m_dots);
}

BannerView::~BannerView() {
    // The scheduler's repeating job is separate from the view's lifetime, so it has to be
    // cancelled here. A timer of 0 means none is running.
    if (m_timer) fnd::Scheduler::main().cancel(m_timer);
}

// Replaces all pages and restarts the slide timer. The banner must already be owned by a
// shared_ptr, since the tap and timer callbacks find it through weak_from_this.
void BannerView::setImageURLStringsGroup(const std::vector<std::string>& urls) {
    ensureViews();
    for (auto& page : m_pages)
        page->removeFromSuperview();
    for (auto& tap : m_taps)
        tap->removeFromSuperview();
    m_pages.clear();
    m_taps.clear();
    for (std::size_t i = 0; i < urls.size(); ++i) {
        // Pages and buttons start with empty frames; layoutSubviews sizes them once the banner's
        // bounds are known.
        auto page = pictureView({}, urls[i]);
        m_scroll->addSubview(page);
        m_pages.push_back(page);
        auto tap = ui::Button::create(ui::ButtonType::Custom);
        std::weak_ptr<ui::View> weak = weak_from_this();
        // Each button covers its picture and carries its index by value. The weak pointer avoids a
        // cycle, as the banner owns the button and the button owns this callback.
        tap->addTarget(
            [weak, i](ui::Control&) {
                auto self = std::static_pointer_cast<BannerView>(weak.lock());
                if (self && self->didSelectItemAtIndex) self->didSelectItemAtIndex(static_cast<long>(i));
            },
            ui::kControlEventTouchUpInside);
        m_scroll->addSubview(tap);
        m_taps.push_back(tap);
    }
    m_dots->setNumberOfPages(static_cast<long>(urls.size()));
    m_dots->setHidden(urls.size() < 2);
    // The old timer goes before a new one is made, so that two never slide the same banner, and a
    // new set of pictures gets its full first interval.
    if (m_timer) fnd::Scheduler::main().cancel(m_timer);
    m_timer = 0;
    if (urls.size() > 1) {
        std::weak_ptr<ui::View> weak = weak_from_this();
        m_timer = fnd::Scheduler::main().every(kSlideSeconds, [weak] {
            // The step wraps round: with three pictures, index 2 leads to (2 + 1) % 3 = 0. The
            // divisor cannot be zero, because the timer runs only while there are at least two
            // pages.
            if (auto self = std::static_pointer_cast<BannerView>(weak.lock()))
                self->scrollToIndex((self->currentIndex() + 1) % static_cast<long>(self->count()));
        });
    }
    setNeedsLayout();
}

long BannerView::currentIndex() const {
    const double w = bounds().width();
    // Rounds to the nearest page: with a width of 375, an offset of 560 gives 1 and 570 gives 2.
    // Before the first layout the width may be 0, and the test avoids dividing by it.
    return w > 0 && m_scroll ? static_cast<long>(m_scroll->contentOffset().x / w + 0.5) : 0;
}

void BannerView::scrollToIndex(long index) {
    ensureViews();
    m_scroll->setContentOffset({bounds().width() * static_cast<double>(index), 0});
    m_dots->setCurrentPage(index);
}

void BannerView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (!m_scroll) return;
    const ui::Rect b = bounds();
    // Pages and buttons are added in pairs, so one index serves both lists. Page i starts at i
    // widths, the same rule that scrollToIndex and currentIndex use.
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        const ui::Rect frame{b.width() * static_cast<double>(i), 0, b.width(), b.height()};
        m_pages[i]->setFrame(frame);
        m_taps[i]->setFrame(frame);
    }
    m_scroll->setContentSize({b.width() * static_cast<double>(m_pages.size()), b.height()});
    m_dots->setFrame({0, b.height() - 24, b.width(), 20});
}

// --- Cells ---

void PageScrollCollectionViewCell::setModel(const PageRecordPtr& model) {
    ModuleCell::setModel(model);
    // The banner is made once and kept when the cell is reused; only its size, pictures and
    // handler change.
    if (!banner) {
        banner = std::make_shared<BannerView>();
        contentView()->addSubview(banner);
    }
    auto r = record<PageScrollModel>();
    if (!r) return;
    banner->setFrame({0, 0, screenWidth(), scale().H(r->height)});
    banner->setImageURLStringsGroup(r->imageArray);
    std::weak_ptr<ui::View> weak = weak_from_this();
    // The handler reads the record at the time of the tap, so it reports from the record the cell
    // holds then. The index came from the picture list, which is separate from the item list,
    // hence the range check. Holding the cell weakly prevents a cycle through the banner.
    banner->didSelectItemAtIndex = [weak](long index) {
        auto self = std::static_pointer_cast<PageScrollCollectionViewCell>(weak.lock());
        if (!self) return;
        auto r = self->record<PageScrollModel>();
        auto hearer = self->hearer();
        if (r && hearer && index >= 0 && index < static_cast<long>(r->itmeModelArray.size()))
            hearer->didSelectQuartetViewItem(r->itmeModelArray[static_cast<std::size_t>(index)]);
    };
}

void NavigationCollectionViewCell::drawNavigationView() {
    auto r = record<NavigationModel>();
    if (!r) return;
    // Each call adds another item view, so a reused cell needs its content cleared beforehand. The
    // record's corner radius is text holding a percentage: "40" becomes 0.4, which the item view
    // turns into 20 points at scale 1.
    auto item = std::make_shared<NavigationItemView>(ui::Rect(0, 0, r->itemWidth, r->itemHeight));
    item->drawViewWithImage(r->imgurl, r->title, static_cast<double>(fnd::intValue(r->cornerRadius)) * 0.01,
                            fnd::floatValue(r->titlesize), colorWithHexString(r->titlecolor, 1),
                            static_cast<float>(r->height), static_cast<float>(r->width));
    contentView()->addSubview(item);
}

void GoodsViewCollectionViewCell::drawGoodsView() {
    // The views are made only once; setModel calls this each time and then moves them to suit the
    // record's style.
    if (imgView) return;
    const double S = screenWidth();
    const AutoScale s = scale();
    imgView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, S / 2, S / 2));
    imgView->setClipsToBounds(true);
    nameLabel = textLabel({0, S / 2, S / 2, s.H(30)}, "", 14, ui::Color::black());
    descriptionLabel = textLabel({0, S / 2 + s.H(30), S / 2, s.H(30)}, "", 14, ui::Color::black());
    contentView()->addSubview(imgView);
    contentView()->addSubview(nameLabel);
    contentView()->addSubview(descriptionLabel);
}

void GoodsViewCollectionViewCell::setModel(const PageRecordPtr& model) {
    ModuleCell::setModel(model);
    drawGoodsView();
    auto r = record<GoodsViewModel>();
    if (!r) return;
    const double S = screenWidth();
    const AutoScale s = scale();
    // A style below 1 has no column count to divide by: it lays out as the list style 9.
    const int style = r->style_type < 1 ? 9 : r->style_type;
    // Style 1 is a full-width picture with the two labels stacked below it.
    if (style == 1) {
        imgView->setFrame({0, 0, S, s.H(200)});
        nameLabel->setFrame({0, imgView->frame().maxY(), S, s.H(30)});
        descriptionLabel->setFrame({0, nameLabel->frame().maxY(), S, s.H(30)});
    } else if (style == 9) {
        // The list style puts the labels beside the picture. At scale 1 on a 375-point screen the
        // picture spans 6 to 86, and the labels start at 92 and are 375 - 162 = 213 wide.
        imgView->setFrame({s.W(6), s.H(10), s.W(80), s.H(80)});
        nameLabel->setFrame({imgView->frame().maxX() + s.W(6), s.H(12), S - s.W(162), s.H(30)});
        descriptionLabel->setFrame({imgView->frame().maxX() + s.W(6), nameLabel->frame().maxY() + s.H(6),
                                    nameLabel->frame().width(), s.H(30)});
    } else {
        // Any other style is the number of columns, with a square picture: on a 375-point screen
        // style 2 gives 187.5 and style 3 gives 125.
        const double side = S / style;
        imgView->setFrame({0, 0, side, side});
        nameLabel->setFrame({0, side, side, s.H(30)});
        descriptionLabel->setFrame({0, nameLabel->frame().maxY(), side, s.H(30)});
    }
    ImageLoader::setImageWithURL(imgView, r->imgurl);
    nameLabel->setText(r->title);
    nameLabel->setFont(ui::Font::systemFont(14));
    nameLabel->setTextColor(ui::Color::black());
    descriptionLabel->setText(r->subtitle);
}

namespace {
// Adds a picture tile that reports its link to `report`.
void addTile(ui::CollectionViewCell& cell, const ui::Rect& frame, const MapItemModel& item,
             std::function<void(const std::string&)> report) {
    auto tile = std::make_shared<MultiMapItemView>(frame);
    tile->drawViewWithImage(item.imgurl, item.title, static_cast<float>(frame.width()),
                            static_cast<float>(frame.height()), item.link, item.titlesize, item.titlecolor);
    tile->didSelectMultiMapViewItem = std::move(report);
    cell.contentView()->addSubview(tile);
}
} // namespace

// Draws only when there are exactly four items, filling a 2 × 2 grid row by row: item 3 has column
// 3 % 2 = 1 and row 3 / 2 = 1. The tiles hold the cell weakly because its content view owns them.
void FourMapCollectionViewCell::drawNavigationView() {
    auto r = record<MapModel>();
    if (!r || r->itemModelArray.size() != 4) return;
    const float w = static_cast<float>(screenWidth() / 2), h = static_cast<float>(scale().H(100));
    std::weak_ptr<ui::View> weak = weak_from_this();
    for (std::size_t i = 0; i < 4; ++i)
        addTile(*this, {w * static_cast<double>(i % 2), h * static_cast<double>(i / 2), w, h},
                r->itemModelArray[i], [weak](const std::string& link) {
                    auto self = std::static_pointer_cast<FourMapCollectionViewCell>(weak.lock());
                    if (auto hearer = self ? self->hearer() : nullptr) hearer->didSelectFourMapViewItem(link);
                });
}

void ThreeMapCollectionViewCell::drawNavigationView() {
    auto r = record<MapModel>();
    if (!r || r->itemModelArray.size() < 3) return;
    const float a = static_cast<float>(screenWidth() / 2), b = static_cast<float>(scale().H(100));
    // Frames are listed in item order. "img3left" stacks the first two items on the left with the
    // third tall on the right; any other type puts the first item tall on the left and stacks the
    // others. Items after the third are ignored.
    const ui::Rect left[] = {{0, 0, a, b}, {0, b, a, b}, {a, 0, a, 2 * b}};
    const ui::Rect right[] = {{0, 0, a, 2 * b}, {a, 0, a, b}, {a, b, a, b}};
    const ui::Rect* frames = r->type == "img3left" ? left : right;
    std::weak_ptr<ui::View> weak = weak_from_this();
    for (std::size_t i = 0; i < 3; ++i)
        addTile(*this, frames[i], r->itemModelArray[i], [weak](const std::string& link) {
            auto self = std::static_pointer_cast<ThreeMapCollectionViewCell>(weak.lock());
            if (auto hearer = self ? self->hearer() : nullptr) hearer->didSelectThreeMapViewItem(link);
        });
}

void ImgRowCollectionViewCell::setModel(const PageRecordPtr& model) {
    ModuleCell::setModel(model);
    if (!imgView) {
        imgView = std::make_shared<ui::ImageView>();
        imgView->setBackgroundColor(ui::Color::redColor());
        imgView->setClipsToBounds(true);
        // The constraints make the picture fill the content view, so no frame is computed here.
        imgView->setConstraints(ui::Constraints::fill());
        contentView()->addSubview(imgView);
    }
    if (auto r = record<ImgRowItemsModel>())
        ImageLoader::setImageWithURL(imgView, r->img, imageNamed("defaultImage.png"));
}

void TwoTextCollectionViewCell::setModel(const PageRecordPtr& model) {
    ModuleCell::setModel(model);
    auto r = record<TwoTextModel>();
    if (!r) return;
    const AutoScale s = scale();
    // Rows are stacked from the top: at scale 1, left text sizes 14 and 16 give rows at 0 and 29,
    // ending at 60. Rows are added on every call, so a reused cell must be cleared before it gets
    // its next record.
    float y = 0;
    for (const auto& item : r->itemModelArray) {
        const float height = static_cast<float>(s.H(item.left.textsize) + s.H(15));
        auto row = std::make_shared<TwoTextItemView>(ui::Rect(0, y, screenWidth(), height));
        row->drawView(item);
        contentView()->addSubview(row);
        y += height;
    }
}

} // namespace portico
