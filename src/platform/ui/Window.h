// A window: the root of a view tree shown by a host (the GTK window host, or the Painter for a PNG).
// It holds the root view controller and the chain of presented controllers, turns synthetic touches
// into gesture-recogniser and view events, and tells its host, once per main-queue turn, that
// something in its tree changed. Main queue only.
#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <map>
#include <memory>

namespace portico::ui {

constexpr double kWindowLevelNormal = 0;
constexpr double kWindowLevelStatusBar = 1000;
constexpr double kWindowLevelAlert = 2000;

class Window : public View {
public:
    // A window the size of the main screen.
    Window();
    explicit Window(Rect frame);
    ~Window() override;

    std::string typeName() const override { return "Window"; }

    ViewControllerPtr rootViewController() const { return m_rootViewController; }
    // Installs the root controller: its view fills the window (it appears when the window is visible).
    void setRootViewController(const ViewControllerPtr& vc);
    double windowLevel() const { return m_windowLevel; }
    void setWindowLevel(double level);
    // Makes this the application's key window and shows it.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    // The top of the presentation chain (root when nothing is presented).
    ViewControllerPtr topViewController() const;

    // The window's safe area (from the screen when the window covers it).
    EdgeInsets safeAreaInsetsOfWindow() const;

    // --- Host hooks ---
    // Runs (coalesced, on the main queue, after a layout pass) whenever anything in the tree changed.
    void setNeedsDisplayHandler(std::function<void()> handler) { m_displayHandler = std::move(handler); }
    void scheduleDisplay();
    // Lays out the whole tree now (hosts call this before drawing).
    void layoutTree() { layoutIfNeeded(); }
    // Called by the host (or by Application) when the interface turns: resizes to the screen.
    void screenDidChange();
    // Marks every view of the tree for layout (the status bar or safe area changed).
    void setNeedsLayoutEverywhere();
    // What the window shows as a picture, to `done` on the main queue: the host's own rendering (web
    // content included) when the host gives one, else the view tree drawn by the Painter, which leaves
    // web content out. A host may take its time (until its pages show drawn); it hands nullptr when
    // it has no picture.
    using PictureHandler = std::function<void(std::function<void(ImagePtr)> done)>;
    void setPictureHandler(PictureHandler handler) { m_pictureHandler = std::move(handler); }
    void takePicture(std::function<void(ImagePtr)> done);

    // --- Touches ---
    // Feeds touches (window coordinates); each is hit-tested when it begins. The timestamp is
    // taken from the scheduler when it is 0.
    void sendTouches(Touches touches);
    void sendTouch(int identifier, TouchPhase phase, Point windowPoint);
    // A tap: a touch down and up at one point.
    void tap(Point windowPoint);

    // --- Presentation (internal to the toolkit) ---
    void showPresentedView(const ViewControllerPtr& vc);
    void hidePresentedView(const ViewControllerPtr& vc);

    void layoutSubviews() override;

private:
    struct TouchRecord {
        Touch touch;
        std::weak_ptr<View> view;
        std::vector<std::weak_ptr<GestureRecognizer>> recognizers;
        bool viewCancelled = false;
    };
    void deliver(const Touches& touches, TouchPhase phase);

    ViewControllerPtr m_rootViewController;
    double m_windowLevel = kWindowLevelNormal;
    std::function<void()> m_displayHandler;
    PictureHandler m_pictureHandler;
    bool m_displayPending = false;
    std::map<int, TouchRecord> m_touches;
    std::vector<std::weak_ptr<ViewController>> m_presentedViews;
};

using WindowPtr = std::shared_ptr<Window>;

} // namespace portico::ui
