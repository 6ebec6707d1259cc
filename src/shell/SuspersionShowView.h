// The floating menu panel: a dark, translucent panel centred on the screen with one button per item
// in rows, shown above everything and closed by a tap on an item or, when asked, outside it.
//
// "A window of its own" is an overlay layer over the whole key window (the desktop window shows one
// view tree): it keeps the phone's key-window bookkeeping, remembering the key window when it is made
// and making that window key again when it closes. As a window holds its root controller, the layer's
// controller holds the shown panel as its child until the panel has faded out: the floating menu
// keeps no reference of its own.
//
// Threads: main queue only.
#pragma once

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/SuspersionShowButton.h"

#include <functional>
#include <memory>
#include <vector>

namespace portico {

class SuspersionShowView : public ui::ViewController {
public:
    static constexpr double kDefaultWidth = 265;

    // A panel shown inside a host controller's view.
    static std::shared_ptr<SuspersionShowView> create(double width = kDefaultWidth);
    // A panel in a layer of its own over the key window.
    static std::shared_ptr<SuspersionShowView> initWithNewWindow(double width = kDefaultWidth);

    explicit SuspersionShowView(double width = kDefaultWidth);
    std::string typeName() const override { return "SuspersionShowView"; }

    double windowWidth = kDefaultWidth;
    double windowHeight = 70;
    double cornerRadius = 0; // 0 means 5
    double backgroundOpacity = 0;
    int showAnimationType = 0;
    int hideAnimationType = 0;
    bool shouldDismissOnTapOutside = false;
    bool usingNewWindow = false;
    double viewsWidth = 0;
    std::function<SuspersionButtonFormat()> buttonFormatBlock;
    std::function<void()> showAnimationCompletionBlock;
    std::function<void()> dismissAnimationCompletionBlock;

    const ui::ViewPtr& contentView() const { return m_contentView; }
    const std::shared_ptr<ui::ImageView>& backgroundView() const { return m_backgroundView; }
    // The layer standing for the panel's own window (nullptr when it shows inside a controller).
    const ui::ViewPtr& BHAlertWindow() const { return m_alertWindow; }
    const std::vector<std::shared_ptr<SuspersionShowButton>>& inputs() const { return m_inputs; }

    std::shared_ptr<SuspersionShowButton> addCustomButtonTitle(const std::string& title, ui::ImagePtr image,
                                                               std::function<void()> action);
    std::shared_ptr<SuspersionShowButton> addButtonTitle(const std::string& title,
                                                         std::function<void()> action);
    std::shared_ptr<SuspersionShowButton> addButtonImage(ui::ImagePtr image, std::function<void()> action);

    void setShouldDismissOnTapOutside(bool flag);
    // Shows the panel over `controller` (or in its own layer). Title, image and duration are not
    // used.
    void showViewController(const ui::ViewControllerPtr& controller, const std::string& title = {},
                            ui::ImagePtr image = nullptr, double duration = 0);
    void showView();
    void hideView();

    void loadView() override;
    void viewWillLayoutSubviews() override;
    // Places the buttons in rows and sets the panel's height (what each layout pass does).
    void layoutButtons();

private:
    std::shared_ptr<SuspersionShowButton> addButtonWithType(int type, const std::string& title,
                                                            ui::ImagePtr image, std::function<void()> action);
    void setupNewWindow();
    ui::Rect mainScreenFrame() const;
    void fadeOutWithDuration(double duration);
    void removePanel();

    ui::ViewPtr m_contentView;
    std::shared_ptr<ui::ImageView> m_backgroundView;
    ui::ViewPtr m_alertWindow;
    // The root controller of the panel's own layer; while shown, the panel is its child.
    ui::ViewControllerPtr m_windowRootController;
    std::weak_ptr<ui::Window> m_previousWindow;
    std::weak_ptr<ui::ViewController> m_rootViewController;
    std::shared_ptr<ui::TapGestureRecognizer> m_gestureRecognizer;
    std::vector<std::shared_ptr<SuspersionShowButton>> m_inputs;
    bool m_hiding = false;
};

} // namespace portico
