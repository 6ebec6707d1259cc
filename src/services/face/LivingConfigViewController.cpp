/*
 * Builds the screen in code and carries each change on it into the shared LivingConfigModel.
 * viewDidLoad resets the model and creates the buttons unselected, so it has to run before a
 * toggle can be handled. After that a tap goes through a button's closure into toggleAction or
 * isByOrderAction, which flip the button first and then copy its new state to the model. The
 * number of actions is stored when editing of the field ends and again when the screen disappears.
 */
#include "services/face/LivingConfigViewController.h"

#include "platform/foundation/Value.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "services/face/FaceColors.h"
#include "services/face/LivingConfigModel.h"

#include <algorithm>

namespace portico {

namespace {

// The index is the action code that goes into liveActionArray, so reordering the titles changes
// what a button stands for.
constexpr const char* kActionTitles[] = {"眨眨眼", "张张嘴", "向右转头", "向左转头",
                                         "抬头",   "低头",   "摇摇头"};
constexpr int kMostActions = 6;
constexpr const char* kTooManyActions = "3";
constexpr double kRow = 44;

// The selected state differs by the tick and the orange title; the border stays the same in both
// states.
std::shared_ptr<ui::Button> toggle(const std::string& title, ui::Rect frame) {
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    button->setTitle(title);
    button->setTitleColor(ui::Color::darkGray());
    button->setTitle("✓ " + title, ui::kControlStateSelected);
    button->setTitleColor(faceOrange(), ui::kControlStateSelected);
    button->setBorderWidth(1);
    button->setBorderColor(faceOrange());
    button->setCornerRadius(6);
    return button;
}

} // namespace

void LivingConfigViewController::viewDidLoad() {
    LivingConfigModel::sharedInstance().resetState();
    auto root = view();
    root->setBackgroundColor(ui::Color::whiteColor());
    const double W = ui::Screen::mainScreen().bounds().width();
    // This controller holds the buttons and the buttons hold the closures, so a strong pointer in
    // a closure would form a ring and keep the screen alive.
    auto weak = std::weak_ptr<LivingConfigViewController>(
        std::static_pointer_cast<LivingConfigViewController>(shared_from_this()));

    auto close = ui::Button::create(ui::ButtonType::Custom, ui::Rect(16, 30, 60, 30));
    close->setTitle("关闭");
    close->setTitleColor(faceOrange());
    close->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->closeAction();
        },
        ui::kControlEventTouchUpInside);
    root->addSubview(close);

    // Two columns share what three gaps of 16 leave: a screen 375 wide gives (375 - 48) / 2 =
    // 163.5.
    const double width = (W - 48) / 2;
    for (int code = 0; code < 7; ++code) {
        // Code 3 lands in column 3 % 2 = 1 and row 3 / 2 = 1, at y = 80 + 56 = 136.
        const ui::Rect frame(16 + (code % 2) * (width + 16), 80 + (code / 2) * (kRow + 12), width, kRow);
        actionButtons[code] = toggle(kActionTitles[code], frame);
        actionButtons[code]->addTarget(
            [weak, code](ui::Control&) {
                if (auto self = weak.lock()) self->toggleAction(code);
            },
            ui::kControlEventTouchUpInside);
        root->addSubview(actionButtons[code]);
    }
    // Seven buttons in two columns take four rows, so the next row starts at 80 + 4 * 56 = 304.
    const double below = 80 + 4 * (kRow + 12);
    orderButton = toggle("按顺序", ui::Rect(16, below, width, kRow));
    orderButton->addTarget(
        [weak](ui::Control& control) {
            if (auto self = weak.lock()) self->isByOrderAction(static_cast<ui::Button&>(control));
        },
        ui::kControlEventTouchUpInside);
    root->addSubview(orderButton);

    auto label = std::make_shared<ui::Label>(ui::Rect(16, below + kRow + 12, width, kRow));
    label->setText("动作个数");
    root->addSubview(label);
    numTextField = std::make_shared<ui::TextField>(ui::Rect(32 + width, below + kRow + 12, width, kRow));
    numTextField->keyboardType = ui::KeyboardType::NumberPad;
    numTextField->borderStyle = ui::TextBorderStyle::RoundedRect;
    numTextField->delegate = weak;
    root->addSubview(numTextField);
}

void LivingConfigViewController::toggleAction(int code) {
    if (code < 0 || code >= 7) return;
    auto& button = *actionButtons[code];
    button.setSelected(!button.isSelected());
    // The list keeps the order of switching on: tapping 4, 1 and 4 again leaves just 1.
    auto& list = LivingConfigModel::sharedInstance().liveActionArray;
    if (button.isSelected())
        list.push_back(code);
    else
        list.erase(std::remove(list.begin(), list.end(), code), list.end());
}

void LivingConfigViewController::isByOrderAction(ui::Button& button) {
    button.setSelected(!button.isSelected());
    LivingConfigModel::sharedInstance().isByOrder = button.isSelected();
}

void LivingConfigViewController::textFieldDidEndEditing(ui::TextField& field) {
    // The text is replaced before it is read below, so field and model agree: a typed 9 becomes
    // "3" and 3 is stored, while 6 stays.
    if (fnd::intValue(field.text()) > kMostActions) field.setText(kTooManyActions);
    if (!field.text().empty())
        LivingConfigModel::sharedInstance().numOfLiveness = static_cast<int>(fnd::intValue(field.text()));
}

void LivingConfigViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Covers a number still being edited when the screen goes; an empty field leaves the model's
    // number alone.
    if (numTextField && !numTextField->text().empty())
        LivingConfigModel::sharedInstance().numOfLiveness =
            static_cast<int>(fnd::intValue(numTextField->text()));
}

void LivingConfigViewController::closeAction() {
    dismissViewController(ui::Animated::Yes);
}

} // namespace portico
