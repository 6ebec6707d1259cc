/*
 * Checks views on plain in-memory trees: what a point hits, how frames follow transforms, how
 * points convert between views, sibling order, pinned layout, and when something counts as
 * changed. The tests build shared views, attach them parent to child, change a property and
 * compare the geometry or order that results. Layout and window notifications are deferred, so a
 * test has to call layoutIfNeeded, layoutTree or the fixture clock's runPending before it reads
 * their effect. The window, button and tab bar tests add a Window on top, which feeds touches in
 * and reports changes out.
 */
#include "UiTestBase.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace portico::ui {
namespace {

using ViewTreeTest = UiTest;

// root (0,0,200,200)
//   a (10,10,100,100)
//     a1 (10,10,30,30)
//   b (50,50,100,100) above a
TEST_F(ViewTreeTest, HitTestSkipsHiddenTransparentAndNonInteractiveViews) {
    struct Case {
        const char* name;
        // Runs after the tree is built, so a case states just its difference from the layout drawn
        // above.
        std::function<void(View& a, View& a1, View& b)> change;
        Point point;
        const char* expected; // accessibility id of the hit view, "" for none
    };
    // The point {60, 60} lies in both a (10 to 110) and b (50 to 150), so it shows which sibling
    // wins; {25, 25} is {15, 15} in a and {5, 5} in a1. Disabling a also removes a1 from the
    // search, which is why root answers there. Translating b by 60 makes it start at x 110,
    // leaving {60, 60} to a.
    const Case cases[] = {
        {"front sibling wins", [](View&, View&, View&) {}, {60, 60}, "b"},
        {"deepest view", [](View&, View&, View&) {}, {25, 25}, "a1"},
        {"hidden front sibling", [](View&, View&, View& b) { b.setHidden(true); }, {60, 60}, "a"},
        {"alpha below 0.01", [](View&, View&, View& b) { b.setAlpha(0.005); }, {60, 60}, "a"},
        {"alpha 0.01 still hit", [](View&, View&, View& b) { b.setAlpha(0.01); }, {60, 60}, "b"},
        {"non-interactive front",
         [](View&, View&, View& b) { b.setUserInteractionEnabled(false); },
         {60, 60},
         "a"},
        {"non-interactive parent hides child",
         [](View& a, View&, View&) { a.setUserInteractionEnabled(false); },
         {25, 25},
         "root"},
        {"outside every child", [](View&, View&, View&) {}, {5, 195}, "root"},
        {"outside the root", [](View&, View&, View&) {}, {250, 5}, ""},
        {"child outside parent bounds not hit",
         [](View&, View& a1, View&) {
             // a1 now covers 100 to 140 in root coordinates, so {125, 125} is inside it but past
             // a's edge at 110. A parent that misses the point ends the search below it, and b
             // answers.
             a1.setFrame({90, 90, 40, 40});
         },
         {125, 125},
         "b"},
        {"transform moves the hit area",
         [](View&, View&, View& b) { b.setTransform(AffineTransform::makeTranslation(60, 0)); },
         {60, 60},
         "a"},
    };
    for (const auto& c : cases) {
        // The tree is built anew for every case, because the changes are never undone.
        auto root = std::make_shared<View>(Rect{0, 0, 200, 200});
        auto a = std::make_shared<View>(Rect{10, 10, 100, 100});
        auto a1 = std::make_shared<View>(Rect{10, 10, 30, 30});
        auto b = std::make_shared<View>(Rect{50, 50, 100, 100});
        root->setAccessibilityIdentifier("root");
        a->setAccessibilityIdentifier("a");
        a1->setAccessibilityIdentifier("a1");
        b->setAccessibilityIdentifier("b");
        root->addSubview(a);
        a->addSubview(a1);
        // Added after a, so b is in front where the two overlap.
        root->addSubview(b);
        c.change(*a, *a1, *b);
        auto hit = root->hitTest(c.point);
        // A miss returns null, which is mapped to the empty id the table uses for "none".
        EXPECT_EQ(hit ? hit->accessibilityIdentifier() : std::string(), c.expected) << c.name;
    }
}

TEST_F(ViewTreeTest, FrameFollowsCenterBoundsAndTransform) {
    auto v = std::make_shared<View>(Rect{10, 20, 100, 50});
    EXPECT_EQ(v->center(), (Point{60, 45}));
    v->setTransform(AffineTransform::makeScale(0.5, 0.5));
    // The scale works about the center, which stays at (60, 45): the size halves to 50 x 25 and
    // the origin becomes 60 - 25 = 35 and 45 - 12.5 = 32.5.
    EXPECT_EQ(v->frame(), (Rect{35, 32.5, 50, 25}));
    // Moving the frame of a scaled view keeps the scale and the bounds.
    v->setX(0);
    EXPECT_EQ(v->frame(), (Rect{0, 32.5, 50, 25}));
    EXPECT_EQ(v->bounds().size, (Size{100, 50}));
    // A translation followed by a scale, as the side menu builds it.
    auto t = AffineTransform::makeTranslation(30, 0).scale(0.8, 0.8);
    // The scale reaches the point first: 10 becomes 8 on both axes, then 30 is added to x. Scaling
    // after the translation would give x = 32.
    EXPECT_EQ(t.apply(Point{10, 10}), (Point{38, 8}));
}

TEST_F(ViewTreeTest, ConvertsPointsBetweenViewsThroughBoundsOriginsAndTransforms) {
    auto root = std::make_shared<View>(Rect{0, 0, 300, 300});
    auto scroll = std::make_shared<View>(Rect{0, 100, 300, 200});
    scroll->setBounds({0, 50, 300, 200}); // scrolled down by 50
    auto item = std::make_shared<View>(Rect{20, 60, 40, 40});
    root->addSubview(scroll);
    scroll->addSubview(item);
    // The item's y of 60 loses the bounds origin of 50 and gains the scroll view's own 100, giving
    // 110; x stays 20.
    EXPECT_EQ(item->convertPointTo({0, 0}, root.get()), (Point{20, 110}));
    EXPECT_EQ(root->convertPointTo({20, 110}, item.get()), (Point{0, 0}));
    // A null target gives the same numbers as root here, since root itself starts at 0,0.
    EXPECT_EQ(item->convertRectTo(item->bounds(), nullptr), (Rect{20, 110, 40, 40}));
    scroll->setTransform(AffineTransform::makeScale(2, 2));
    Point p = item->convertPointTo({0, 0}, root.get());
    Point back = item->convertPointFrom(p, root.get());
    // The way there and back multiplies and divides by the scale, so the result is compared within
    // a tolerance rather than exactly.
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
}

TEST_F(ViewTreeTest, ZOrderOperationsAndCycleRefusal) {
    auto root = std::make_shared<View>();
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
    root->addSubview(a);
    root->addSubview(b);
    root->insertSubviewBelow(c, a);
    // The list runs from back to front: the last entry is drawn on top.
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{c, a, b}));
    root->bringSubviewToFront(c);
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{a, b, c}));
    // a is already a subview, so it is moved and not listed twice.
    root->insertSubviewAbove(a, b);
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{b, a, c}));
    root->sendSubviewToBack(c);
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{c, b, a}));
    // Moving a view to another parent takes it out of the first one.
    b->addSubview(a);
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{c, b}));
    EXPECT_EQ(a->superview(), b);
    // A view cannot become a subview of its own descendant.
    a->addSubview(root);
    // The refused call leaves the tree as it was: root still has no parent, and a is still in b
    // until the next line removes it.
    EXPECT_EQ(root->superview(), nullptr);
    a->removeFromSuperview();
    EXPECT_TRUE(b->subviews().empty());
    a->setTag(7);
    b->addSubview(a);
    // a hangs below b, so the tag is found two levels down; a tag nobody carries gives null.
    EXPECT_EQ(root->viewWithTag(7), a);
    EXPECT_EQ(root->viewWithTag(8), nullptr);
}

TEST_F(ViewTreeTest, PinsPlaceSubviewsWhenTheSuperviewLaysOut) {
    auto root = std::make_shared<View>(Rect{0, 0, 320, 480});
    auto fill = std::make_shared<View>();
    auto bar = std::make_shared<View>(Rect{0, 0, 10, 10});
    auto offRight = std::make_shared<View>();
    root->addSubview(fill);
    root->addSubview(bar);
    root->addSubview(offRight);
    // Insets of 64 at the top and 49 at the bottom leave 480 - 64 - 49 = 367 points of height.
    fill->setConstraints(Constraints::fill({64, 0, 49, 0}));
    // With no top pin, y follows from bottom and height: 480 - 49 = 431, and 320 - 49 = 271 after
    // the turn. Left and right together set the width, replacing the initial 10 x 10 frame.
    Constraints c;
    c.bottom = Pin::fixed(0);
    c.left = Pin::fixed(0);
    c.right = Pin::fixed(0);
    c.height = Pin::fixed(49);
    bar->setConstraints(c);
    Constraints slide; // left edge at the container's right edge, same size
    slide.top = Pin::fixed(0);
    slide.bottom = Pin::fixed(0);
    // A relative pin is a fraction of the container's size, so 1.0 puts the left edge at 320 and
    // later, with no new constraints, at 480.
    slide.left = Pin::relative(1.0);
    slide.width = Pin::relative(1.0);
    offRight->setConstraints(slide);
    root->layoutIfNeeded();
    EXPECT_EQ(fill->frame(), (Rect{0, 64, 320, 367}));
    EXPECT_EQ(bar->frame(), (Rect{0, 431, 320, 49}));
    EXPECT_EQ(offRight->frame(), (Rect{320, 0, 320, 480}));
    // The new size alone makes layout due again; the pins are not set a second time.
    root->setFrame({0, 0, 480, 320}); // turned
    root->layoutIfNeeded();
    EXPECT_EQ(bar->frame(), (Rect{0, 271, 480, 49}));
    EXPECT_EQ(offRight->frame(), (Rect{480, 0, 480, 320}));
}

TEST_F(ViewTreeTest, WindowCoalescesChangeNotifications) {
    auto window = std::make_shared<Window>();
    int calls = 0;
    window->setNeedsDisplayHandler([&] { ++calls; });
    auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
    window->addSubview(v);
    v->setBackgroundColor(Color::redColor());
    v->setAlpha(0.5);
    v->setHidden(true);
    // Adding the view and three property changes have queued a single notification, which waits
    // for the clock.
    EXPECT_EQ(calls, 0);
    clock->runPending();
    EXPECT_EQ(calls, 1);
    v->setCenter({50, 50});
    clock->runPending();
    EXPECT_EQ(calls, 2);
    // A view outside the window changes nothing the host shows.
    v->removeFromSuperview();
    clock->runPending();
    // Counted after the removal has been flushed, because removing the view may itself notify.
    int before = calls;
    v->setAlpha(1);
    clock->runPending();
    EXPECT_EQ(calls, before);
}

TEST_F(ViewTreeTest, ButtonFallsBackToNormalStateAndFiresTouchUpInside) {
    auto window = std::make_shared<Window>();
    auto button = Button::create(ButtonType::Custom, {10, 10, 100, 40});
    button->setTitle("普通");
    button->setTitle("选中", kControlStateSelected);
    button->setTitleColor(Color::redColor());
    window->addSubview(button);
    EXPECT_EQ(button->currentTitle(), "普通");
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "选中");
    // No colour was set for the selected state, so the normal one is used, while the title has its
    // own selected text.
    EXPECT_EQ(button->currentTitleColor(), Color::redColor());
    int taps = 0;
    button->addTarget([&](Control&) { ++taps; }, kControlEventTouchUpInside);
    // The button covers 10 to 110 by 10 to 50, so this tap lands inside it.
    window->tap({50, 30});
    EXPECT_EQ(taps, 1);
    // Released far outside: touch up outside, no action.
    window->sendTouch(1, TouchPhase::Began, {50, 30});
    window->sendTouch(1, TouchPhase::Ended, {300, 300});
    EXPECT_EQ(taps, 1);
    button->setEnabled(false);
    window->tap({50, 30});
    EXPECT_EQ(taps, 1);
}

// A view is drawn again only when what it shows changes. Pages set the title's colour, and show the
// tab bar, at every step of every load: the same value again must not have the window draw the
// title, the bar and the whole tab screen anew (a full frame each, in software).
TEST_F(ViewTreeTest, SettingWhatAViewAlreadyShowsDoesNotDrawItAgain) {
    auto label = std::make_shared<Label>(Rect{0, 0, 100, 20});
    // One property of the label: same writes back the value it already has, other writes a
    // different one.
    struct Setter {
        const char* what;
        std::function<void(Label&)> same;
        std::function<void(Label&)> other;
    };
    const std::vector<Setter> setters = {
        {"text", [](Label& l) { l.setText(l.text()); }, [](Label& l) { l.setText(l.text() + "x"); }},
        {"font", [](Label& l) { l.setFont(l.font()); }, [](Label& l) { l.setFont(Font::boldSystemFont(9)); }},
        {"colour", [](Label& l) { l.setTextColor(l.textColor()); },
         [](Label& l) { l.setTextColor(Color::redColor()); }},
        {"alignment", [](Label& l) { l.setTextAlignment(l.textAlignment()); },
         [](Label& l) { l.setTextAlignment(TextAlignment::Right); }},
        {"lines", [](Label& l) { l.setNumberOfLines(l.numberOfLines()); },
         [](Label& l) { l.setNumberOfLines(3); }},
        {"line breaks", [](Label& l) { l.setLineBreakMode(l.lineBreakMode()); },
         [](Label& l) { l.setLineBreakMode(LineBreakMode::WordWrap); }},
        {"highlight", [](Label& l) { l.setHighlighted(l.isHighlighted()); },
         [](Label& l) { l.setHighlighted(true); }},
    };
    for (const Setter& setter : setters) {
        // All setters share one label, so the generation is read afresh for each of them.
        const auto before = label->displayGeneration();
        setter.same(*label);
        EXPECT_EQ(label->displayGeneration(), before) << setter.what;
        setter.other(*label);
        // Compared as greater, not as plus one: a setter may raise the generation by more than one
        // step.
        EXPECT_GT(label->displayGeneration(), before) << setter.what;
    }

    auto window = std::make_shared<Window>();
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({std::make_shared<ViewController>()});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    // Layout runs before the generation is read, so that its own changes are not counted against
    // the setter below.
    window->layoutTree();
    const auto screen = tabs->view()->displayGeneration();
    // The bar is already showing, so this is the same value again. Hiding it afterwards must raise
    // the generation of the container's view, although the change is made to the bar inside it.
    tabs->setTabBarHidden(false);
    EXPECT_EQ(tabs->view()->displayGeneration(), screen);
    tabs->setTabBarHidden(true);
    EXPECT_GT(tabs->view()->displayGeneration(), screen);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
}

} // namespace
} // namespace portico::ui
