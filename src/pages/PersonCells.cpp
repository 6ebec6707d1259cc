/*
 * Builds and fills the cells of the member page: a header with avatar, buttons and a horizontal
 * icon row, and two layouts for the entries below it. Each cell creates its lasting views on its
 * first record and only refills them when it is reused. A record enters through setModel, which
 * stores it, makes sure the views exist and then sets contents and frames. The header also
 * replaces its record-dependent buttons and icon row each time, and takes the signed-in state from
 * UserManager. Button taps come back to cell methods, which find the record's element by the
 * button's tag or hand the tap to the delegate.
 */
#include "pages/PersonCells.h"

#include "core/AutoScale.h"
#include "core/ImageLoader.h"
#include "core/UserManager.h"
#include "core/helpers/ImageHelpers.h"
#include "pages/ModuleCell.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "settings/ColorHelpers.h"
#include "settings/SettingsReaders.h"

#include <numeric>

namespace portico {

namespace {

double screenWidth() {
    return ui::Screen::mainScreen().bounds().size.width;
}
AutoScale scale() {
    return AutoScale::current();
}
// The member page's header is SW × H(180).
double headerHeight() {
    return scale().H(180);
}
// The gap between the header's buttons.
double gap() {
    return scale().W(5);
}

// A custom button whose target is a method of the cell (held weakly).
template <class Cell> std::shared_ptr<ui::Button> cellButton(Cell& cell, void (Cell::*action)(ui::Button&)) {
    // The cell owns the button and the button owns this closure, so a strong pointer to the cell
    // would form a cycle and keep both alive. The cell must already be owned by a shared_ptr here;
    // otherwise weak_from_this gives an empty pointer and the taps do nothing.
    auto button = ui::Button::create(ui::ButtonType::Custom);
    std::weak_ptr<ui::View> weak = cell.weak_from_this();
    button->addTarget(
        [weak, action](ui::Control& control) {
            // The static casts hold because weak was taken from a Cell and the target is added
            // only to this Button. After the cell is gone, lock gives null and the tap is dropped.
            auto self = std::static_pointer_cast<Cell>(weak.lock());
            if (self) ((*self).*action)(static_cast<ui::Button&>(control));
        },
        ui::kControlEventTouchUpInside);
    return button;
}

// The picture at the address as the button's normal image, once it arrives.
void loadButtonImage(const std::shared_ptr<ui::Button>& button, const std::string& url) {
    // The button may be removed for a new record before the picture arrives; the weak pointer then
    // lets it go and the result is ignored. A null image leaves the button as it is.
    std::weak_ptr<ui::Button> weak = button;
    ImageLoader::loadImage(url, [weak](ui::ImagePtr image) {
        if (auto b = weak.lock(); b && image) b->setImage(image, ui::kControlStateNormal);
    });
}

} // namespace

// --- Icon row ---

void PersonTopBtnsCollectionViewCell::drawCellView() {
    // imgView doubles as the mark that the views exist, so a reused cell does not add a second
    // set. The labels start with empty frames because layoutSubviews places them once the width is
    // known.
    if (imgView) return;
    const AutoScale s = scale();
    imgView = std::make_shared<ui::ImageView>();
    titleLabel1 = textLabel({}, "", 14, ui::Color::black(), ui::TextAlignment::Center);
    titleLabel2 = textLabel({}, "", 14, ui::Color::black(), ui::TextAlignment::Center);
    badgeLabel = textLabel({}, "", s.W(8), ui::Color::whiteColor(), ui::TextAlignment::Center);
    badgeLabel->setHidden(true);
    for (const auto& view :
         {std::static_pointer_cast<ui::View>(imgView), std::static_pointer_cast<ui::View>(titleLabel1),
          std::static_pointer_cast<ui::View>(titleLabel2), std::static_pointer_cast<ui::View>(badgeLabel)})
        contentView()->addSubview(view);
}

void PersonTopBtnsCollectionViewCell::setModel(const PersonBtnsModel& model) {
    // Kept as a member because layoutSubviews reads the sizes again after this call has returned.
    m_model = model;
    drawCellView();
    setConstraint();
}

void PersonTopBtnsCollectionViewCell::setConstraint() {
    // Needs the views from drawCellView. Every label property that depends on the record is
    // written each time, so nothing of the previous item shows in a reused cell.
    ImageLoader::setImageWithURL(imgView, m_model.img);
    const struct {
        const std::shared_ptr<ui::Label>& label;
        const std::string& text;
        float size;
        const std::string& color;
    } lines[] = {{titleLabel1, m_model.txt, m_model.size, m_model.color},
                 {titleLabel2, m_model.txt1, m_model.size1, m_model.color1}};
    for (const auto& line : lines) {
        line.label->setText(line.text);
        line.label->setTextColor(colorWithHexNumber(line.color));
        line.label->setFont(ui::Font::systemFont(scale().W(line.size)));
    }
    // A badge "0" or none shows nothing, also where an earlier item showed one.
    const bool badge = !m_model.badge.empty() && m_model.badge != "0";
    badgeLabel->setHidden(!badge);
    if (badge) {
        // Half of the badge's H(16) height in layoutSubviews, which makes its ends round; the two
        // values must change together. Clipping keeps the red background inside the rounded
        // corners.
        badgeLabel->setCornerRadius(scale().H(8));
        badgeLabel->setClipsToBounds(true);
        badgeLabel->setTextColor(ui::Color::whiteColor());
        badgeLabel->setBackgroundColor(ui::Color::redColor());
        badgeLabel->setText(m_model.badge);
    }
    // The frames depend on the record's sizes as well as on the bounds, so a reused cell of
    // unchanged size still has to be laid out again.
    setNeedsLayout();
}

// Placed against the cell's width, which the row gives the cell after its record.
void PersonTopBtnsCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    // A layout pass can come before the first record, when there are no views to place.
    if (!imgView) return;
    const AutoScale s = scale();
    const double w = bounds().width();
    // The frames form a chain: each label starts at the bottom of the view above it, so this order
    // matters. The picture is first placed at the left and then centred with its y kept: in a cell
    // 100 wide, a scaled width of 40 puts it from 30 to 70.
    imgView->setFrame({0, 0, s.W(m_model.width), s.H(m_model.height)});
    imgView->setCenter({w / 2, imgView->center().y});
    titleLabel1->setFrame({0, imgView->frame().maxY(), w, s.H(m_model.size)});
    titleLabel2->setFrame({0, titleLabel1->frame().maxY(), w, s.H(m_model.size1)});
    badgeLabel->setFrame({w - s.W(16), 0, s.W(16), s.H(16)});
}

std::shared_ptr<PersonTopCollectionView> PersonTopCollectionView::create(const ui::Rect& frame) {
    auto row = std::shared_ptr<PersonTopCollectionView>(new PersonTopCollectionView(frame));
    // setupUI calls shared_from_this, which works only once a shared_ptr owns the row, so it runs
    // here and not in the constructor.
    row->setupUI();
    return row;
}

void PersonTopCollectionView::setupUI() {
    ui::CollectionViewFlowLayout layout;
    layout.scrollDirection = ui::ScrollDirection::Horizontal;
    layout.minimumLineSpacing = layout.minimumInteritemSpacing = 0;
    // Takes its size from the bounds at this moment, so create must be given the final frame.
    collectionView = std::make_shared<ui::CollectionView>(bounds(), layout);
    auto self = std::static_pointer_cast<PersonTopCollectionView>(shared_from_this());
    collectionView->setDataSource(self);
    collectionView->setCollectionDelegate(self);
    collectionView->setBackgroundColor(ui::Color::clear());
    collectionView->showsHorizontalScrollIndicator = false;
    collectionView->registerCell("PersonTopBtnsCollectionViewCell",
                                 [] { return std::make_shared<PersonTopBtnsCollectionViewCell>(); });
    addSubview(collectionView);
}

void PersonTopCollectionView::setDataArray(std::vector<PersonBtnsModel> items) {
    m_dataArray = std::move(items);
    // Reload only after the new array is in place, since the count and the cells are both read
    // from it.
    collectionView->reloadData();
}

long PersonTopCollectionView::numberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(m_dataArray.size());
}

ui::CollectionViewCellPtr PersonTopCollectionView::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                          ui::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<PersonTopBtnsCollectionViewCell>(
        view.dequeueReusableCell("PersonTopBtnsCollectionViewCell", path));
    // An index outside the array, or a dequeued cell of another class, gives a plain empty cell
    // instead of reading past the end.
    if (!cell || path.row < 0 || path.row >= static_cast<long>(m_dataArray.size()))
        return std::make_shared<ui::CollectionViewCell>();
    cell->setModel(m_dataArray[static_cast<std::size_t>(path.row)]);
    return cell;
}

std::optional<ui::Size> PersonTopCollectionView::sizeForItemAtIndexPath(ui::CollectionView&, ui::IndexPath) {
    // A quarter of the row for each item, with no spacing: a row 400 wide gives items of 100, so
    // four fill it and a fifth is reached by scrolling.
    return ui::Size{bounds().width() / 4, bounds().height()};
}

// --- Header ---

void PersonTopCollectionViewCell::drawPersonTop() {
    // Runs its body once per cell. The views made here are the ones setModel keeps from record to
    // record, so a new lasting view must also be added to the list there.
    if (imgView) return;
    const AutoScale s = scale();
    const double SW = screenWidth();
    auto content = contentView();
    setBackgroundColor(ui::Color::whiteColor());
    imgView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, SW, headerHeight()});
    imgView->setClipsToBounds(true);
    content->addSubview(imgView);

    headImgView = std::make_shared<ui::ImageView>(ui::Rect{s.W(5), s.H(40), s.W(60), s.H(60)});
    headImgView->setBackgroundColor(ui::Color::redColor());
    content->addSubview(headImgView);
    // The name is placed from the avatar's frame: unscaled, the avatar ends at x 65 and starts at
    // y 40, so the name starts at 70, 46.
    const ui::Rect avatar = headImgView->frame();
    nameLabel = textLabel({avatar.maxX() + s.W(5), avatar.minY() + s.H(6), SW - avatar.maxX(), s.H(30)}, "",
                          16, ui::Color::black(), ui::TextAlignment::Left);
    content->addSubview(nameLabel);

    loginBtn = cellButton(*this, &PersonTopCollectionViewCell::loginAction);
    loginBtn->setTitle("登录", ui::kControlStateNormal);
    loginBtn->setTitleColor(ui::Color::black(), ui::kControlStateNormal);
    loginBtn->setFrame({0, 0, s.W(100), s.H(40)});
    loginBtn->setCenter({SW / 2, headerHeight() / 2});
    content->addSubview(loginBtn);

    // The centred layout: a larger avatar in the middle, the name under it and a logout button.
    if (settingText("nativeMemberViewType") == "0") {
        // The setting is read only when the views are first built, so an existing cell keeps its
        // layout. Unscaled, this avatar spans y 20 to 100 and the other layout's 40 to 100; the
        // shared bottom edge lets the icon row start at 105 in both.
        headImgView->setFrame({0, 0, s.W(80), s.H(80)});
        headImgView->setCenter({SW / 2, s.H(60)});
        nameLabel->setFrame({0, headImgView->frame().maxY() + s.H(6), SW, s.H(30)});
        nameLabel->setTextAlignment(ui::TextAlignment::Center);
        quitBtn = cellButton(*this, &PersonTopCollectionViewCell::quitAction);
        quitBtn->setImage(imageNamed("logout"), ui::kControlStateNormal);
        quitBtn->setFrame({SW - s.W(60), s.H(10), s.W(40), s.H(40)});
        quitBtn->setImageEdgeInsets({s.W(8), 0, s.W(8), 0});
        quitBtn->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
        content->addSubview(quitBtn);
    }
    // Set after the layout is chosen, because the height differs: unscaled, 60 gives a radius of
    // 30 and 80 gives 40.
    headImgView->setCornerRadius(headImgView->frame().height() / 2);
    headImgView->setClipsToBounds(true);
    showSignInState();
}

void PersonTopCollectionViewCell::showSignInState() {
    // Needs the views from drawPersonTop. The login button and the avatar with its name exclude
    // each other, and quitBtn exists only in the centred layout, hence its null check. Picture and
    // name come from the user, not from the record.
    const auto& user = UserManager::shareInstance();
    headImgView->setHidden(!user.isLogin);
    nameLabel->setHidden(!user.isLogin);
    if (quitBtn) quitBtn->setHidden(!user.isLogin);
    loginBtn->setHidden(user.isLogin);
    if (!user.isLogin) return;
    ImageLoader::setImageWithURL(headImgView, user.headImageUrl);
    nameLabel->setText(user.name);
}

void PersonTopCollectionViewCell::setModel(const std::shared_ptr<const PersonTopModel>& model) {
    m_model = model;
    drawPersonTop();
    // setupUI reads through m_model without a check, so a null record must stop here.
    if (!m_model) return;
    if (!m_model->bg_img.empty()) {
        ImageLoader::setImageWithURL(imgView, m_model->bg_img);
    } else {
        ImageLoader::setImageWithURL(imgView, "");
        // A colour text that cannot be read falls back to clear.
        imgView->setBackgroundColor(colorWithHexString(m_model->bg_color, 1).value_or(ui::Color::clear()));
    }
    showSignInState();
    // The previous record's buttons and icon row go; the fixed views stay.
    const std::vector<ui::ViewPtr> fixed = {imgView, headImgView, nameLabel, loginBtn, quitBtn};
    // A copy of the list, because removeFromSuperview changes the content view's own list during
    // the loop.
    const auto subviews = contentView()->subviews();
    for (const auto& sub : subviews)
        if (std::find(fixed.begin(), fixed.end(), sub) == fixed.end()) sub->removeFromSuperview();
    setupUI();
}

void PersonTopCollectionViewCell::setupUI() {
    // Only adds views, so the previous record's must be gone already. It also reads the avatar's
    // and the name's frames, which drawPersonTop has to set first.
    const AutoScale s = scale();
    const double SW = screenWidth(), G = gap();
    auto content = contentView();

    // Picture buttons, right-aligned in record order, G apart and G from the right edge.
    const auto& top = m_model->topbtnsModelArray;
    // Collected before placing, because each button's x depends on the widths of all buttons to
    // its right. A width from the record is used unscaled; only the default is scaled.
    std::vector<double> widths;
    for (const auto& item : top)
        widths.push_back(item.width > 0 ? item.width : s.W(30));
    for (std::size_t i = 0; i < top.size(); ++i) {
        // The widths from this button to the last, plus one gap for each of them. With a screen of
        // 400, a gap of 5 and widths 30 and 40, the first starts at 400 - (70 + 10) = 320 and the
        // second at 400 - (40 + 5) = 355, ending 5 from the edge.
        const double rest = std::accumulate(widths.begin() + static_cast<long>(i), widths.end(), 0.0);
        const double x = SW - (rest + G * static_cast<double>(top.size() - i));
        const double h = top[i].height > 0 ? top[i].height : s.H(30);
        auto button = cellButton(*this, &PersonTopCollectionViewCell::topBtnFuntion);
        button->setFrame({x, s.H(5), widths[i], h});
        // The tag is the index into topbtnsModelArray, by which topBtnFuntion finds the element
        // again.
        button->setTag(static_cast<long>(i));
        loadButtonImage(button, top[i].img);
        content->addSubview(button);
    }

    // Text buttons on one line under the name, from the avatar's right edge.
    const double x0 = headImgView->frame().maxX();
    double x = x0;
    const auto& usign = m_model->topUsignModelArray;
    for (std::size_t i = 0; i < usign.size(); ++i) {
        const auto& item = usign[i];
        // The record's size is added unscaled to a scaled margin: unscaled throughout, a size of
        // 12 gives a height of 22 and, below, a corner radius of 11. A size of 0 or less takes
        // H(25).
        const double h = item.size > 0 ? s.H(10) + item.size : s.H(25);
        const ui::Font font = ui::Font::systemFont(s.W(item.size));
        // The width follows the measured text, so the font set on the title below must be the one
        // measured here.
        const double w = font.measure(item.txt).width + s.W(15);
        auto button = cellButton(*this, &PersonTopCollectionViewCell::usignBtnFuntion);
        button->setTitle(item.txt, ui::kControlStateNormal);
        button->setTitleColor(colorWithHexNumber(item.color), ui::kControlStateNormal);
        button->titleLabel()->setFont(font);
        button->setFrame({x, nameLabel->frame().maxY(), w, h});
        button->setTag(static_cast<long>(i));
        button->setBorderWidth(0.5);
        button->setBorderColor(ui::Color::clear());
        button->setCornerRadius(h / 2);
        button->setClipsToBounds(true);
        content->addSubview(button);
        // The next button starts one gap after this one: a width of 60 and a gap of 5 move x by
        // 65.
        x += w + G;
    }

    // The icon row under the avatar.
    topCollectionView =
        PersonTopCollectionView::create({0, headImgView->frame().maxY() + s.H(5), SW, s.H(100)});
    topCollectionView->setDataArray(m_model->btnsModelArray);
    content->addSubview(topCollectionView);
}

void PersonTopCollectionViewCell::loginAction(ui::Button& button) {
    // The cell does not own its delegate; once that is gone, the tap has no effect.
    if (auto d = delegate.lock()) d->loginAction(button);
}

void PersonTopCollectionViewCell::quitAction(ui::Button& button) {
    if (auto d = delegate.lock()) d->quitAction(button);
}

void PersonTopCollectionViewCell::topBtnFuntion(ui::Button& button) {
    // The conditional yields a temporary vector, which the reference keeps alive to the end of the
    // method; without a record it is empty, so no tag passes the range check.
    const auto& items = m_model ? m_model->topbtnsModelArray : std::vector<PersonTopbtnsModel>{};
    if (button.tag() >= 0 && button.tag() < static_cast<long>(items.size()))
        log::debug("pages", items[static_cast<std::size_t>(button.tag())].url);
}

void PersonTopCollectionViewCell::usignBtnFuntion(ui::Button& button) {
    const auto& items = m_model ? m_model->topUsignModelArray : std::vector<PersonTopUsignModel>{};
    if (button.tag() >= 0 && button.tag() < static_cast<long>(items.size()))
        log::debug("pages", items[static_cast<std::size_t>(button.tag())].txt);
}

// --- Member entries ---

void PersonTypeOneCollectionViewCell::drawPersonView() {
    if (imgView) return;
    const double S = screenWidth();
    // First frames for a quarter of the screen; setModel replaces them as soon as the record's
    // column count is known.
    imgView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, S * 0.25, S * 0.25});
    imgView->setClipsToBounds(true);
    myLabel = textLabel({0, imgView->frame().maxY(), S * 0.25, scale().H(30)}, "", scale().W(14),
                        ui::Color::black(), ui::TextAlignment::Center);
    contentView()->addSubview(imgView);
    contentView()->addSubview(myLabel);
}

void PersonTypeOneCollectionViewCell::setModel(const std::shared_ptr<const PersonViewModel>& record) {
    model = record;
    drawPersonView();
    if (!model) return;
    ImageLoader::setImageWithURL(imgView, model->imgurl);
    myLabel->setText(model->title);
    // The page gives every entry its column count; below 1 it lays out as 4.
    const double w = screenWidth() / (model->num < 1 ? 4 : model->num);
    imgView->setFrame({0, 0, w, w});
    myLabel->setFrame({0, w, w, scale().H(30)});
}

void PersonTypeTwoCollectionViewCell::drawPersonView() {
    if (tiLabel) return;
    tiLabel = textLabel({}, "", scale().W(14), ui::Color::black());
    leftImgView = std::make_shared<ui::ImageView>();
    rightImgView = std::make_shared<ui::ImageView>();
    contentView()->addSubview(tiLabel);
    contentView()->addSubview(leftImgView);
    contentView()->addSubview(rightImgView);
    placeFirstFrames();
}

void PersonTypeTwoCollectionViewCell::placeFirstFrames() {
    const AutoScale s = scale();
    const double S = screenWidth();
    // Both pictures start H(40) high at H(5), so their centre is H(25), the line setModel centres
    // on. Without a left picture the title keeps its place at the left margin.
    leftImgView->setFrame({s.W(10), s.H(5), s.W(40), s.H(40)});
    rightImgView->setFrame({S - s.W(50), s.H(5), s.W(40), s.H(40)});
    tiLabel->setFrame({s.W(10), s.H(5), s.W(100), s.H(40)});
}

void PersonTypeTwoCollectionViewCell::setModel(const std::shared_ptr<const PersonViewModel>& record) {
    model = record;
    drawPersonView();
    // A reused row starts from the first frames and no pictures: a side the new record leaves empty
    // does not keep the previous record's picture or title position.
    placeFirstFrames();
    ImageLoader::setImageWithURL(leftImgView, "");
    ImageLoader::setImageWithURL(rightImgView, "");
    if (!model) return;
    tiLabel->setText(model->title);
    const AutoScale s = scale();
    const double S = screenWidth();
    // The pictures' widths are scaled, their heights are not; both centre on ah(25).
    if (!model->imgleft.empty()) {
        ImageLoader::setImageWithURL(leftImgView, model->imgleft);
        // Centring moves the picture vertically and leaves its x range alone, so the title can
        // start at its right edge. Unscaled, a picture 24 by 30 runs from x 10 to 34 and y 10 to
        // 40, and the title starts at 34.
        leftImgView->setFrame({s.W(10), s.H(5), s.W(model->imgleftwidth), model->imgleftheight});
        leftImgView->setCenter({leftImgView->center().x, s.H(25)});
        tiLabel->setFrame({leftImgView->frame().maxX(), s.H(5), s.W(100), s.H(40)});
    }
    if (!model->imgright.empty()) {
        ImageLoader::setImageWithURL(rightImgView, model->imgright);
        const double w = s.W(model->imgrightwidth);
        // Placed back from the right margin: on a screen of 400, unscaled, a width of 20 starts at
        // 370 and ends at 390.
        rightImgView->setFrame({S - s.W(10) - w, s.H(5), w, model->imgrightheight});
        rightImgView->setCenter({rightImgView->center().x, s.H(25)});
    }
}

} // namespace portico
