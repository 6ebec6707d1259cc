// A progress HUD laid over a view: a rounded panel with an activity indicator, a determinate
// progress, a custom view or text only, a label and a details label; shown and hidden with an
// animated flag, hidden after a delay, or around a task on a worker. A toast is a text-only HUD
// that hides itself. Main queue only (set texts on the main queue).
#pragma once

#include "platform/ui/Indicators.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <functional>

namespace portico::ui {

enum class ProgressHUDMode { Indeterminate, Determinate, AnnularDeterminate, CustomView, Text };

class ProgressHUD : public View {
public:
    explicit ProgressHUD(Rect frame);
    ~ProgressHUD() override;
    std::string typeName() const override { return "ProgressHUD"; }

    // A new HUD over the view, shown (the view keeps it; it is removed when hidden).
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(const ViewPtr& view, Animated animated);
    // The topmost HUD over the view, or nullptr.
    static std::shared_ptr<ProgressHUD> HUDForView(const ViewPtr& view);
    // Hides the topmost HUD over the view; false when there is none.
    static bool hideHUDForView(const ViewPtr& view, Animated animated);
    // Every HUD over the view.
    static std::vector<std::shared_ptr<ProgressHUD>> allHUDsForView(const ViewPtr& view);

    ProgressHUDMode mode() const { return m_mode; }
    void setMode(ProgressHUDMode m);
    std::shared_ptr<Label> label();
    std::shared_ptr<Label> detailsLabel();
    ViewPtr customView() const { return m_customView; }
    void setCustomView(const ViewPtr& v);
    float progress() const { return m_progress; }
    void setProgress(float p);

    double margin = 20;
    double cornerRadius = 5;
    double minSizeExtra = 0;   // extra width of the panel beyond its content
    double detailsSpacing = 4; // between the label and the details label
    Point offset;              // of the panel from the centre
    Color bezelColor = Color::white(0.1, 0.85);
    Color contentColor = Color::whiteColor();
    bool removeFromSuperViewOnHide = true;
    bool square = false;
    std::function<void()> completionBlock;

    void showAnimated(Animated animated);
    void hideAnimated(Animated animated);
    void hideAnimated(Animated animated, double afterDelay);
    // Runs the task on a worker, then hides on the main queue.
    void showWhileExecuting(std::function<void()> task, Animated animated);
    bool isShowing() const { return m_showing; }
    // The panel (for the painter and tests).
    ViewPtr bezelView();

    void layoutSubviews() override;

private:
    void build();
    void applyColors();
    void doHide();

    ProgressHUDMode m_mode = ProgressHUDMode::Indeterminate;
    ViewPtr m_bezel;
    std::shared_ptr<Label> m_label;
    std::shared_ptr<Label> m_detailsLabel;
    std::shared_ptr<ActivityIndicatorView> m_indicator;
    std::shared_ptr<ProgressView> m_bar;
    ViewPtr m_customView;
    float m_progress = 0;
    bool m_showing = false;
    std::uint64_t m_hideTimer = 0;
};

using ProgressHUDPtr = std::shared_ptr<ProgressHUD>;

// A short message over a view that hides itself after duration seconds.
ProgressHUDPtr showToast(const ViewPtr& view, const std::string& text, double duration = 2.0);

} // namespace portico::ui
