/*
 * Shows a list of items in the key window through two separate views: a dimming mask over the
 * screen and a content view that holds the triangle and the table. The factory builds both once;
 * show adds them to the window and fades them in, and dismiss fades them out and then removes
 * them. The menu is the table's data source and delegate, so rows are filled straight from its
 * item list. Changing the items or the row height reloads the table and resizes it together with
 * the content view. A chosen row starts the dismissal first and reports its item second.
 */
#include "shell/CCNavigationBarMenu.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace portico {

namespace {
constexpr double kTriangleGap = 5; // between the menu's top and the triangle's tip
const ui::EdgeInsets kRowInsets{0, 10, 0, 10};
} // namespace

std::shared_ptr<CCNavigationBarMenuItem>
CCNavigationBarMenuItem::navigationBarMenuItemWithImage(ui::ImagePtr image, const std::string& title) {
    // Only the image and title are set here; colour and font keep the class defaults until the
    // caller changes them on the returned item.
    auto item = std::make_shared<CCNavigationBarMenuItem>();
    item->image = std::move(image);
    item->title = title;
    return item;
}

std::shared_ptr<CCNavigationBarMenuTableViewCell> CCNavigationBarMenuTableViewCell::create() {
    auto cell = std::make_shared<CCNavigationBarMenuTableViewCell>();
    cell->itemImageView = std::make_shared<ui::ImageView>();
    cell->itemImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    cell->contentView()->addSubview(cell->itemImageView);
    cell->itemTitleLabel = std::make_shared<ui::Label>();
    cell->itemTitleLabel->setFont(ui::Font::systemFont(15));
    cell->itemTitleLabel->setTextColor(ui::Color::blueColor());
    cell->contentView()->addSubview(cell->itemTitleLabel);
    return cell;
}

// Replaces the font and colour given in create() with the item's own. A new layout is requested
// because the label's height and vertical position follow from its text and font.
void CCNavigationBarMenuTableViewCell::setModel(const CCNavigationBarMenuItem& item) {
    itemImageView->setImage(item.image);
    itemTitleLabel->setText(item.title);
    itemTitleLabel->setFont(item.titleFont);
    itemTitleLabel->setTextColor(item.titleColor);
    setNeedsLayout();
}

void CCNavigationBarMenuTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    // The icon's box is fixed at 100 × 40 from x = 15, so the title starts at 15 + 100 + 10 = 125.
    // In a 200-point row the title gets 75 points; in a row narrower than 125 its width is held at
    // zero instead of going negative.
    itemImageView->setFrame({15, (b.height() - 40) / 2, 100, 40});
    const ui::Size text = itemTitleLabel->intrinsicContentSize();
    const double x = itemImageView->frame().maxX() + 10;
    itemTitleLabel->setFrame({x, (b.height() - text.height) / 2, std::max(0.0, b.width() - x), text.height});
}

std::shared_ptr<CCNavigationBarMenu> CCNavigationBarMenu::initWithOrigin(ui::Point origin, double width) {
    auto menu = std::make_shared<CCNavigationBarMenu>(origin, width);
    // Building is a separate step because it calls shared_from_this(), which needs a shared_ptr
    // that already owns the menu; in the constructor there is none yet. A menu made by the
    // constructor alone has no views to show.
    menu->build();
    return menu;
}

// The triangle sits near the right end: for a width of 150 it spans x = 125 to 141, leaving 9
// points to the edge.
CCNavigationBarMenu::CCNavigationBarMenu(ui::Point o, double w)
    : origin(o), width(w), m_triangleFrame{w - 25, 0, 16, 12} {}

void CCNavigationBarMenu::build() {
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    m_maskView = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width(), screen.height()});
    m_maskView->setBackgroundColor(ui::Color::black());
    m_maskView->setAlpha(0.2);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // The menu owns the mask and the mask owns the recogniser, so a strong capture here would
    // close a cycle and keep the menu alive for good.
    std::weak_ptr<CCNavigationBarMenu> weak = shared_from_this();
    tap->addTarget([weak](ui::GestureRecognizer& g) {
        if (g.state() != ui::GestureState::Ended) return;
        if (auto menu = weak.lock()) menu->dismiss();
    });
    m_maskView->addGestureRecognizer(tap);

    // On the way through initWithOrigin there are no items yet, so the table starts with height 0
    // and the content view with 12 + 5 = 17 points; setItems gives both their real height.
    const double tableHeight = m_rowHeight * static_cast<double>(m_items.size());
    m_contentView = std::make_shared<ui::View>(
        ui::Rect{origin.x, origin.y, width, tableHeight + m_triangleFrame.height() + kTriangleGap});
    m_contentView->setBackgroundColor(ui::Color::clear());
    applytriangleView();

    m_tableView = std::make_shared<ui::TableView>(
        ui::Rect{0, m_triangleFrame.height() + kTriangleGap, width, tableHeight}, ui::TableViewStyle::Plain);
    m_tableView->registerCell(CCNavigationBarMenuTableViewCell::kIdentifier,
                              [] { return CCNavigationBarMenuTableViewCell::create(); });
    auto me = shared_from_this();
    m_tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    m_tableView->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    m_tableView->bounces = false;
    m_tableView->showsVerticalScrollIndicator = false;
    m_tableView->separatorColor = m_separatorColor;
    m_tableView->setCornerRadius(2);
    m_tableView->setTableFooterView(std::make_shared<ui::View>());
    m_contentView->addSubview(m_tableView);
}

// Creates the triangle on first use and afterwards only moves and reshapes it. The content view
// must exist before this is called.
void CCNavigationBarMenu::applytriangleView() {
    if (!m_triangleView) {
        m_triangleView = std::make_shared<ui::View>();
        m_triangleView->setBackgroundColor(ui::Color::whiteColor());
        m_contentView->addSubview(m_triangleView);
    }
    // The frame's y is overwritten, so a caller's value for it has no effect. With the default
    // height of 12 the triangle runs from 5 to 17, exactly where the table begins.
    m_triangleFrame.origin.y = kTriangleGap;
    m_triangleView->setFrame(m_triangleFrame);
    const double w = m_triangleFrame.width(), h = m_triangleFrame.height();
    // A filled triangle pointing up.
    m_triangleView->setMaskPath(std::vector<ui::Point>{{w / 2, 0}, {0, h}, {w, h}});
}

void CCNavigationBarMenu::settriangleFrame(const ui::Rect& frame) {
    m_triangleFrame = frame;
    if (m_contentView) applytriangleView();
}

void CCNavigationBarMenu::updateHeights() {
    if (!m_tableView || !m_contentView) return;
    // Three rows at the default 60 make a table of 180 points and a content view of 180 + 12 + 5 =
    // 197. The table does not scroll to fit a limit here: its height grows with the number of
    // items.
    const double tableHeight = m_rowHeight * static_cast<double>(m_items.size());
    m_tableView->setHeight(tableHeight);
    m_contentView->setHeight(tableHeight + m_triangleFrame.height() + kTriangleGap);
}

void CCNavigationBarMenu::setItems(std::vector<CCNavigationBarMenuItemPtr> items) {
    m_items = std::move(items);
    if (m_tableView) m_tableView->reloadData();
    updateHeights();
}

void CCNavigationBarMenu::setRowHeight(double height) {
    m_rowHeight = height;
    if (m_tableView) m_tableView->reloadData();
    updateHeights();
}

void CCNavigationBarMenu::setSeparatorColor(const ui::Color& color) {
    m_separatorColor = color;
    if (m_tableView) m_tableView->separatorColor = color;
}

void CCNavigationBarMenu::show() {
    auto window = ui::Application::sharedApplication().keyWindow();
    if (!window) return;
    // The mask goes in first so that the content view lies above it; the other way round, the mask
    // would cover the rows and take their taps.
    window->addSubview(m_maskView);
    window->addSubview(m_contentView);
    // Both start transparent so the animation has something to fade from; the mask ends at 0.2,
    // the same value build() gives it.
    m_maskView->setAlpha(0);
    m_contentView->setAlpha(0);
    ui::animate(0.35, [this] {
        m_contentView->setAlpha(1);
        m_maskView->setAlpha(0.2);
    });
}

void CCNavigationBarMenu::dismiss() {
    std::weak_ptr<CCNavigationBarMenu> weak = shared_from_this();
    ui::animate(
        0.15,
        [this] {
            m_contentView->setAlpha(0);
            m_maskView->setAlpha(0);
        },
        [weak](bool) {
            if (auto menu = weak.lock()) {
                menu->m_maskView->removeFromSuperview();
                menu->m_contentView->removeFromSuperview();
            }
        });
}

long CCNavigationBarMenu::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(m_items.size());
}

ui::TableViewCellPtr CCNavigationBarMenu::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<CCNavigationBarMenuTableViewCell>(
        tableView.dequeueReusableCell(CCNavigationBarMenuTableViewCell::kIdentifier, indexPath));
    // Covers a dequeue that yields nothing or a cell of another class.
    if (!cell) cell = CCNavigationBarMenuTableViewCell::create();
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < m_items.size() && m_items[row]) cell->setModel(*m_items[row]);
    return cell;
}

void CCNavigationBarMenu::willDisplayCell(ui::TableView&, const ui::TableViewCellPtr& cell, ui::IndexPath) {
    cell->separatorInset = kRowInsets;
}

void CCNavigationBarMenu::didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) {
    // The callback may make the owner drop its last reference to the menu; this one keeps the
    // object valid until the method returns.
    auto keep = shared_from_this();
    tableView.deselectRowAtIndexPath(indexPath, ui::Animated::Yes);
    dismiss();
    // A negative row becomes a huge unsigned number and so fails the range check below.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (didSelectMenuItem && row < m_items.size()) didSelectMenuItem(*this, m_items[row]);
}

} // namespace portico
