/*
 * Builds an alert or action sheet as a view tree that is discarded and laid out anew on each
 * appearance, and whenever a setter changes a loaded alert. buildPanel works from top to bottom
 * with a running y: title, message, fields, then buttons. A button holds only the index of its
 * action and a weak reference to the controller; a tap leads back to tapAction, which dismisses
 * the alert and then runs the handler.
 */
#include "platform/ui/AlertController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>

namespace portico::ui {

namespace {

// Pages and pushes decide how long a text is: what is laid out (and measured, on the main thread)
// stops here, at a character boundary, with an ellipsis.
constexpr std::size_t kLongestShownText = 4000;
// A text taller than this share of the screen scrolls within its own area.
constexpr double kTallestTextShare = 0.5;

std::string shownText(const std::string& text) {
    if (text.size() <= kLongestShownText) return text;
    std::size_t end = kLongestShownText;
    // The limit counts UTF-8 bytes. Bytes of the form 10xxxxxx continue a character, so the cut
    // moves back to one that starts a character: if a three-byte character fills bytes 3998 to
    // 4000, the cut goes from 4000 to 3998 and the whole character is left out.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end) + "…";
}

} // namespace

std::shared_ptr<AlertAction> AlertAction::create(const std::string& title, AlertActionStyle style,
                                                 Handler handler) {
    auto a = std::make_shared<AlertAction>();
    a->title = title;
    a->style = style;
    a->handler = std::move(handler);
    return a;
}

AlertController::AlertController(std::string title, std::string message, AlertControllerStyle style)
    : m_message(std::move(message)), m_style(style) {
    modalPresentationStyle = ModalPresentationStyle::OverFullScreen;
    ViewController::setTitle(title);
}

std::shared_ptr<AlertController> AlertController::create(const std::string& title, const std::string& message,
                                                         AlertControllerStyle style) {
    return std::make_shared<AlertController>(title, message, style);
}

void AlertController::setMessage(const std::string& message) {
    m_message = message;
    // Before the view is loaded, storing the value is enough: loadView builds the panel from
    // whatever is stored by then.
    if (isViewLoaded()) buildPanel();
}

void AlertController::addAction(const AlertActionPtr& action) {
    if (!action) return;
    // Keeps at most one cancel action in the list. buildPanel relies on this when it reserves room
    // for a single cancel panel below a sheet.
    if (action->style == AlertActionStyle::Cancel)
        for (auto& a : m_actions)
            if (a->style == AlertActionStyle::Cancel) {
                log::warn("ui", "alert: only one cancel action is allowed");
                return;
            }
    m_actions.push_back(action);
    if (isViewLoaded()) buildPanel();
}

void AlertController::addTextField(const std::function<void(TextField&)>& configure) {
    if (m_style != AlertControllerStyle::Alert) {
        log::warn("ui", "alert: text fields belong to alerts only");
        return;
    }
    // The frame is provisional; buildPanel sets it again. 238 is the alert's width of 270 less a
    // margin of 16 on both sides.
    auto field = std::make_shared<TextField>(Rect{0, 0, 238, 25});
    field->borderStyle = TextBorderStyle::Line;
    field->setFont(Font::systemFont(13));
    if (configure) configure(*field);
    m_textFields.push_back(field);
    if (isViewLoaded()) buildPanel();
}

bool AlertController::tapAction(std::size_t index) {
    if (index >= m_actions.size() || m_tapped) return false;
    // A copy of the pointer, so the action stays alive even if the list changes during the
    // dismissal or the handler.
    auto action = m_actions[index];
    if (!action->enabled) return false;
    // Set before the dismissal and the handler, so that a second tap arriving during either is
    // refused. viewWillAppear clears it for the next presentation.
    m_tapped = true;
    // Dismissing may drop the last outside reference to this controller; this one keeps it alive
    // until the handler has returned.
    auto self = shared_from_this();
    // The alert is gone from the screen before the handler runs, so the handler may present.
    if (presentingViewController()) dismissViewController(Animated::Yes);
    if (action->handler) action->handler(*action);
    return true;
}

bool AlertController::tapAction(const std::string& title) {
    // Of several actions with the same title, the first one decides the result, enabled or not.
    for (std::size_t i = 0; i < m_actions.size(); ++i)
        if (m_actions[i]->title == title) return tapAction(i);
    return false;
}

void AlertController::loadView() {
    auto v = std::make_shared<View>(Screen::mainScreen().bounds());
    v->setBackgroundColor(Color::white(0, 0.4));
    // The view has to be set before buildPanel, which fetches it through view().
    setView(v);
    buildPanel();
}

void AlertController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Lets the same controller be presented and tapped again. The rebuild also picks up what was
    // changed directly in public fields, such as an action's title or enabled flag or
    // preferredAction, since those trigger no rebuild themselves.
    m_tapped = false;
    buildPanel();
}

void AlertController::buildPanel() {
    auto root = view();
    // Iterates over a copy, because removing a view alters the root's own list.
    for (auto& s : std::vector<ViewPtr>(root->subviews()))
        s->removeFromSuperview();
    Rect b = root->bounds();
    bool sheet = m_style == AlertControllerStyle::ActionSheet;
    double width = sheet ? std::min(b.width() - 16, 400.0) : 270;
    auto panel = std::make_shared<View>(Rect{0, 0, width, 10});
    panel->setBackgroundColor(Color::white(0.97, 0.98));
    panel->setCornerRadius(13);
    panel->setClipsToBounds(true);
    panel->setAccessibilityIdentifier("alert-panel");
    double y = 19;
    auto addText = [&](const std::string& full, Font font, Color color) {
        if (full.empty()) return;
        const std::string text = shownText(full);
        auto l = std::make_shared<Label>();
        l->setText(text);
        l->setFont(font);
        l->setTextColor(color);
        l->setNumberOfLines(0);
        l->setTextAlignment(TextAlignment::Center);
        Size s = font.measure(text, width - 32, 0);
        // With a root 600 high the limit is 300. A text measuring 280 is placed directly and y
        // grows by 284; one measuring 900 goes into a scroll area 300 high with a content height
        // of 900, and y grows by 304.
        const double tallest = std::max(44.0, b.height() * kTallestTextShare);
        if (s.height <= tallest) {
            l->setFrame({16, y, width - 32, s.height});
            panel->addSubview(l);
            y += s.height + 4;
            return;
        }
        auto area = std::make_shared<ScrollView>(Rect{16, y, width - 32, tallest});
        area->setClipsToBounds(true);
        area->setAccessibilityIdentifier("alert-text-area");
        l->setFrame({0, 0, width - 32, s.height});
        area->addSubview(l);
        area->setContentSize({width - 32, s.height});
        panel->addSubview(area);
        y += tallest + 4;
    };
    addText(title(), sheet ? Font::boldSystemFont(13) : Font::boldSystemFont(17),
            sheet ? Color::gray() : Color::black());
    addText(m_message, Font::systemFont(13), sheet ? Color::gray() : Color::black());
    // The same field objects move into each new panel, so what was typed in them outlasts a
    // rebuild.
    for (auto& f : m_textFields) {
        y += 4;
        f->setFrame({16, y, width - 32, 25});
        panel->addSubview(f);
        y += 25;
    }
    y += 14;
    // Two actions of an alert sit side by side; otherwise one per row, the cancel one last.
    std::vector<std::size_t> order;
    // Holds indices into m_actions rather than actions, as the index is what a button passes to
    // tapAction. A sheet's cancel action is left out here and gets a panel of its own further
    // down.
    for (std::size_t i = 0; i < m_actions.size(); ++i)
        if (m_actions[i]->style != AlertActionStyle::Cancel || !sheet) order.push_back(i);
    bool sideBySide = !sheet && m_actions.size() == 2;
    if (sideBySide && m_actions[1]->style == AlertActionStyle::Cancel)
        std::swap(order[0], order[1]); // cancel left
    // For the actions Cancel, A, B the order 0, 1, 2 becomes 1, 2, 0. The partition is stable, so
    // the others keep the order in which they were added.
    if (!sheet && !sideBySide)
        std::stable_partition(order.begin(), order.end(),
                              [&](std::size_t i) { return m_actions[i]->style != AlertActionStyle::Cancel; });
    // The controller owns its view and so the buttons; a strong reference in their closures would
    // form a cycle and keep the alert alive for good.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto makeButton = [&](std::size_t i, Rect frame) {
        auto& a = m_actions[i];
        auto btn = Button::create(ButtonType::System, frame);
        btn->setTitle(a->title);
        bool bold = a->style == AlertActionStyle::Cancel || a == preferredAction;
        btn->titleLabel()->setFont(bold ? Font::boldSystemFont(17) : Font::systemFont(17));
        if (a->style == AlertActionStyle::Destructive) btn->setTitleColor(Color::rgb255(255, 59, 48));
        btn->setEnabled(a->enabled);
        btn->setTag(static_cast<long>(i));
        btn->addTarget(
            [weak, i](Control&) {
                if (auto self = std::static_pointer_cast<AlertController>(weak.lock())) self->tapAction(i);
            },
            kControlEventTouchUpInside);
        auto line = std::make_shared<View>(Rect{frame.x(), frame.y(), frame.width(), 0.5});
        line->setBackgroundColor(Color::white(0.8));
        panel->addSubview(line);
        panel->addSubview(btn);
    };
    if (sideBySide) {
        makeButton(order[0], {0, y, width / 2, 44});
        makeButton(order[1], {width / 2, y, width / 2, 44});
        auto sep = std::make_shared<View>(Rect{width / 2, y, 0.5, 44});
        sep->setBackgroundColor(Color::white(0.8));
        panel->addSubview(sep);
        y += 44;
    } else {
        for (auto i : order) {
            makeButton(i, {0, y, width, sheet ? 57.0 : 44.0});
            y += sheet ? 57 : 44;
        }
    }
    panel->setHeight(y);
    double bottomSafe = Screen::mainScreen().safeAreaInsets().bottom;
    if (sheet) {
        double cancelH = 0;
        for (std::size_t i = 0; i < m_actions.size(); ++i)
            if (m_actions[i]->style == AlertActionStyle::Cancel) {
                auto cancelPanel = std::make_shared<View>(Rect{(b.width() - width) / 2, 0, width, 57});
                cancelPanel->setBackgroundColor(Color::whiteColor());
                cancelPanel->setCornerRadius(13);
                cancelPanel->setClipsToBounds(true);
                // makeButton captures `panel` by reference and adds to whatever it points at, so
                // it is switched to the cancel panel for one call and then put back.
                auto keep = panel;
                panel = cancelPanel;
                makeButton(i, {0, 0, width, 57});
                panel = keep;
                cancelH = 57 + 8;
                cancelPanel->setY(b.height() - bottomSafe - 8 - 57);
                root->addSubview(cancelPanel);
            }
        // With a root 800 high, a bottom inset of 34 and a panel 200 high, the cancel panel starts
        // at 800 - 34 - 8 - 57 = 701 and this one at 800 - 34 - 8 - 65 - 200 = 493. It ends at
        // 693, which leaves the gap of 8.
        panel->setOrigin({(b.width() - width) / 2, b.height() - bottomSafe - 8 - cancelH - y});
    } else {
        panel->setOrigin({(b.width() - width) / 2, (b.height() - y) / 2});
    }
    root->addSubview(panel);
}

} // namespace portico::ui
