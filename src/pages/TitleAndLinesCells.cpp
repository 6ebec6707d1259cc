// The title cells and the picture-and-lines cells.
#include "pages/ModuleCells.h"

#include "core/AutoScale.h"
#include "core/ImageLoader.h"
#include "platform/ui/Screen.h"

namespace portico {

namespace {
double screenWidth() {
    return ui::Screen::mainScreen().bounds().size.width;
}
AutoScale scale() {
    return AutoScale::current();
}
} // namespace

// --- Title cells ---

ui::Size TitleImgCellBase::iconSize(ui::Size picture) {
    // Only the height is limited, and a smaller picture is not enlarged. At scale 1 a 60 × 40
    // picture becomes 20 × 60 / 40 = 30 wide and 20 high, while a 10 × 10 one stays. A zero height
    // never reaches the division, because it is not above the limit.
    const double limit = scale().H(20);
    if (picture.height > limit) return {limit * picture.width / picture.height, limit};
    return picture;
}

// A null image gives a zero size, which closes the icon's space so that the title can use it.
// Marking the icon as sized switches layoutSubviews from the placeholder position to the centred
// one.
void TitleImgCellBase::sizeIcon(const std::shared_ptr<ui::ImageView>& icon, const ui::ImagePtr& image) {
    const ui::Size size = iconSize(image ? image->size() : ui::Size{});
    (icon == leftIcon ? m_leftIcon : m_rightIcon) = size;
    (icon == leftIcon ? m_leftSized : m_rightSized) = true;
    setNeedsLayout();
}

void TitleImgCellBase::drawNavigationView() {
    auto r = record<TitleImgModel>();
    if (!r) return;
    const AutoScale s = scale();
    auto content = contentView();
    // Placeholder sizes, used by layoutSubviews until sizeIcon reports the real ones.
    m_leftIcon = m_rightIcon = {s.W(20), s.H(20)};
    m_leftSized = m_rightSized = false;
    leftIcon = std::make_shared<ui::ImageView>();
    rightIcon = std::make_shared<ui::ImageView>();
    titleLabel = textLabel({}, r->title, s.W(r->titlesize), recordColor(r->titlecolor));
    subtitleLabel = textLabel({}, r->subtitle, s.W(r->subtitlesize), recordColor(r->subtitlecolor));
    content->addSubview(leftIcon);
    content->addSubview(rightIcon);
    content->addSubview(titleLabel);
    pictures.clear();
    buttons.clear();
    // The count also indexes itemModelArray below, so pictureCount must not answer more than the
    // size it is given.
    const std::size_t count = pictureCount(r->itemModelArray.size());
    for (std::size_t i = 0; i < count; ++i) {
        auto picture = pictureView({}, r->itemModelArray[i].imgurl);
        if (count > 1) picture->setBackgroundColor(ui::Color::redColor());
        content->addSubview(picture);
        pictures.push_back(picture);
    }
    content->addSubview(subtitleLabel);
    // The buttons lie over the pictures; the first cell's button is there even without a picture.
    const std::size_t buttonCount =
        std::max<std::size_t>(count, typeName() == "TitleImgCollectionViewCell" ? 1 : 0);
    // The cell keeps the buttons and they keep their handlers, so a strong capture would make a
    // cycle. The picture loader's callback uses the same pointer, as it may come after the cell is
    // gone.
    std::weak_ptr<ui::View> weak = weak_from_this();
    for (std::size_t i = 0; i < buttonCount; ++i) {
        auto button = ui::Button::create(ui::ButtonType::Custom);
        button->setTag(static_cast<long>(1000 + i));
        button->addTarget(
            [weak, i](ui::Control&) {
                auto self = std::static_pointer_cast<TitleImgCellBase>(weak.lock());
                if (!self) return;
                // The record is read at the tap, not captured when drawing. The index check covers
                // the button that exists without a picture: its tap reports nothing.
                auto r = self->record<TitleImgModel>();
                if (r && i < r->itemModelArray.size()) self->report(i, r->itemModelArray[i].link);
            },
            ui::kControlEventTouchUpInside);
        content->addSubview(button);
        buttons.push_back(button);
    }
    for (auto icon : {leftIcon, rightIcon}) {
        std::weak_ptr<ui::ImageView> weakIcon = icon;
        ImageLoader::setImageWithURL(icon, icon == leftIcon ? r->imgleft : r->imgright, nullptr,
                                     [weak, weakIcon](ui::ImagePtr image) {
                                         auto self = std::static_pointer_cast<TitleImgCellBase>(weak.lock());
                                         if (auto i = weakIcon.lock(); self && i) self->sizeIcon(i, image);
                                     });
        // A failed or empty address gives no picture now: the icon shrinks at once.
        if (!ImageLoader::isWebAddress(icon == leftIcon ? r->imgleft : r->imgright)) sizeIcon(icon, nullptr);
    }
    setNeedsLayout();
}

void TitleImgCellBase::layoutSubviews() {
    ModuleCell::layoutSubviews();
    // Layout can run before drawNavigationView has made the views.
    if (!leftIcon) return;
    const AutoScale s = scale();
    const double width = bounds().width();
    // A sized icon is centred in a band H(20) high that starts at H(15); one still waiting sits at
    // H(10). At scale 1 an icon 10 high gets (20 - 10) / 2 + 15 = 20.
    auto top = [&](ui::Size icon, bool loaded) {
        return loaded ? (s.H(20) - icon.height) / 2 + s.H(15) : s.H(10);
    };
    leftIcon->setFrame({s.W(10), top(m_leftIcon, m_leftSized), m_leftIcon.width, m_leftIcon.height});
    rightIcon->setFrame({width - s.W(10) - m_rightIcon.width, top(m_rightIcon, m_rightSized),
                         m_rightIcon.width, m_rightIcon.height});
    // The title takes what the two icons leave, so it has to be placed after both and changes its
    // width when either is sized.
    const double titleLeft = leftIcon->frame().maxX();
    titleLabel->setFrame({titleLeft, s.H(10), rightIcon->frame().minX() - s.W(10) - titleLeft, s.H(30)});
    // The left icon's bottom moves as it loads: at scale 1 it is 30 while waiting, 35 for an icon
    // 20 high and 25 for none. Whatever a subclass places by it moves along.
    placeBody(leftIcon->frame().maxY(), titleLabel->frame().maxY());
}

void TitleImgCollectionViewCell::placeBody(double iconBottom, double titleBottom) {
    const AutoScale s = scale();
    // On a 375-point-wide screen P is 345, and the picture is half as high as wide, 172.5.
    // Pictures and buttons are tested separately because this cell has a button even when it has
    // no picture.
    const double P = screenWidth() - s.W(30);
    const ui::Rect wide{s.W(10), titleBottom + s.H(10), P, P / 2};
    if (!pictures.empty()) pictures[0]->setFrame(wide);
    subtitleLabel->setFrame({s.W(10), wide.maxY(), bounds().width() - s.W(20), s.H(30)});
    if (!buttons.empty()) buttons[0]->setFrame({s.W(10), iconBottom + s.H(10), P, P / 2});
}

// The index is dropped, since the link is enough. Each title cell calls its own method of the
// hearer, which can thus tell the cells apart.
void TitleImgCollectionViewCell::report(std::size_t, const std::string& link) {
    if (auto h = hearer()) h->didSelectTitleImgViewItem(link);
}

void TitleImg2CollectionViewCell::placeBody(double iconBottom, double) {
    const AutoScale s = scale();
    // On a 375-point-wide screen Q is (375 - 40) / 2 = 167.5, so the second picture starts at 20 +
    // 167.5 = 187.5 and ends at 355. There are at least as many buttons as pictures, so one index
    // serves both.
    const double Q = (screenWidth() - s.W(40)) / 2;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const double n = static_cast<double>(i);
        const ui::Rect frame{s.W(10) * (n + 1) + Q * n, iconBottom + s.H(10), Q, Q};
        pictures[i]->setFrame(frame);
        buttons[i]->setFrame(frame);
    }
    subtitleLabel->setFrame({s.W(10), iconBottom + s.H(10) + Q, bounds().width() - s.W(20), s.H(30)});
}

void TitleImg2CollectionViewCell::report(std::size_t, const std::string& link) {
    if (auto h = hearer()) h->didSelectTitleImg2ViewItem(link);
}

void TitleImg3CollectionViewCell::placeBody(double iconBottom, double) {
    const AutoScale s = scale();
    // The same scheme for three: P is (375 - 50) / 3, about 108.3, and the third picture starts at
    // 2P + 30, about 246.7, and ends at 355.
    const double P = (screenWidth() - s.W(50)) / 3;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const double n = static_cast<double>(i);
        const ui::Rect frame{P * n + s.W(10) * (n + 1), iconBottom + s.H(10), P, P};
        pictures[i]->setFrame(frame);
        buttons[i]->setFrame(frame);
    }
    subtitleLabel->setFrame({s.W(10), iconBottom + P + s.H(10), bounds().width() - s.W(20), s.H(30)});
}

void TitleImg3CollectionViewCell::report(std::size_t, const std::string& link) {
    if (auto h = hearer()) h->didSelectTitleImg3ViewItem(link);
}

// --- Picture-and-lines cells ---

void LinesCellBase::setModel(const PageRecordPtr& model) {
    ModuleCell::setModel(model);
    auto r = record<ListImgModel>();
    if (!r) return;
    const AutoScale s = scale();
    auto content = contentView();
    // The views are made with empty frames; layoutSubviews places them later, when the cell's
    // width is known.
    picture = pictureView({}, r->imgurl);
    content->addSubview(picture);
    lines.clear();
    const auto alignment = alignmentOf(r->type);
    for (std::size_t i = 0; i < lineCount(); ++i) {
        // A record with fewer items than lines leaves the rest empty.
        const ListImgItemModel item =
            i < r->itemModelArray.size() ? r->itemModelArray[i] : ListImgItemModel{};
        auto line = textLabel({}, item.text, s.W(item.textsize), recordColor(item.textcolor),
                              alignment.value_or(ui::TextAlignment::Left));
        // Zero means no limit on the rows; place() then limits those lines that need it.
        line->setNumberOfLines(0);
        content->addSubview(line);
        lines.push_back(line);
    }
    setNeedsLayout();
}

void LinesCellBase::layoutSubviews() {
    ModuleCell::layoutSubviews();
    // place() refuses a type or a number of lines it cannot lay out. The frames are then emptied,
    // so nothing stays where an earlier layout put it.
    if (picture && !place(bounds().width())) {
        picture->setFrame({});
        for (auto& line : lines)
            line->setFrame({});
    }
}

bool ListLeftImgCollectionViewCell::place(double width) {
    auto r = record<ListImgModel>();
    if (!r || lines.size() < 3) return false;
    const AutoScale s = scale();
    // rfind from position 0 can match only at the start, so this tests the prefix; the rest of the
    // type is left to alignmentOf.
    const bool left = r->type.rfind("piclistimgleft", 0) == 0;
    if (!left && r->type.rfind("piclistimgright", 0) != 0) return false;
    const double side = s.W(100);
    picture->setFrame({left ? s.W(10) : width - s.W(10) - side, s.H(10), side, s.H(100)});
    // The text takes the side the picture leaves free. With a width of 375 at scale 1, a left
    // picture gives lines from 120 to 365 and a right one lines from 10 to 255, 245 wide either
    // way.
    const double x = left ? picture->frame().maxX() + s.W(10) : s.W(10);
    const double right = left ? width - s.W(10) : picture->frame().minX() - s.W(10);
    lines[0]->setFrame({x, s.H(10), right - x, s.H(30)});
    lines[0]->setNumberOfLines(1);
    lines[1]->setFrame({x, lines[0]->frame().maxY(), right - x, s.H(60)});
    lines[2]->setFrame({x, lines[1]->frame().maxY(), right - x, s.H(20)});
    return true;
}

std::optional<ui::TextAlignment> ListLeftImgCollectionViewCell::alignmentOf(const std::string& type) const {
    auto ends = [&](const std::string& suffix) {
        // The length is compared first, because a shorter type would make the subtraction wrap
        // round and compare() throw. The suffix is independent of the picture's side:
        // "piclistimgright_subleft" has the picture on the right and left-aligned text.
        return type.size() >= suffix.size() &&
               type.compare(type.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (ends("_subleft")) return ui::TextAlignment::Left;
    if (ends("_subright")) return ui::TextAlignment::Right;
    return std::nullopt;
}

namespace {
// Four lines under one another from `top`, between x and right: the first H(40) high (two rows at
// most), the others H(20), H(10) apart.
void placeFourLines(std::vector<std::shared_ptr<ui::Label>>& lines, double x, double right, double top) {
    // Needs four lines at least, which both callers check. With top 10 at scale 1 the lines cover
    // 10–50, 60–80, 90–110 and 120–140.
    const AutoScale s = AutoScale::current();
    lines[0]->setFrame({x, top, right - x, s.H(40)});
    lines[0]->setNumberOfLines(2);
    for (std::size_t i = 1; i < 4; ++i)
        lines[i]->setFrame({x, lines[i - 1]->frame().maxY() + s.H(10), right - x, s.H(20)});
    lines[3]->setNumberOfLines(1);
}
} // namespace

bool GoodsView2CollectionViewCell::place(double width) {
    if (lines.size() < 4) return false;
    const AutoScale s = scale();
    // Both sides use the vertical scale, so the picture stays square where the two scales differ.
    picture->setFrame({s.W(10), s.H(10), s.H(140), s.H(140)});
    placeFourLines(lines, picture->frame().maxX() + s.W(10), width - s.W(10), s.H(10));
    return true;
}

std::optional<ui::TextAlignment> GoodsView2CollectionViewCell::alignmentOf(const std::string& type) const {
    // The whole type has to match here, not just its ending; for any other, setModel falls back to
    // left.
    if (type == "goodslistimgleft_subleft") return ui::TextAlignment::Left;
    if (type == "goodslistimgleft_subright") return ui::TextAlignment::Right;
    return std::nullopt;
}

bool GoodsView3CollectionViewCell::place(double width) {
    if (lines.size() < 4) return false;
    const AutoScale s = scale();
    picture->setFrame({s.W(10), s.H(10), width - s.W(20), s.H(160)});
    // The lines go below the picture instead of beside it: at scale 1 the picture ends at 170, the
    // lines start at 180 and the last ends at 310.
    placeFourLines(lines, s.W(10), width - s.W(10), picture->frame().maxY() + s.H(10));
    return true;
}

std::optional<ui::TextAlignment> GoodsView3CollectionViewCell::alignmentOf(const std::string& type) const {
    if (type == "goodslistimgup_subleft") return ui::TextAlignment::Left;
    if (type == "goodslistimgup_subright") return ui::TextAlignment::Right;
    return std::nullopt;
}

} // namespace portico
