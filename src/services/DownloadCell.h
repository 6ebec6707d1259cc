// One row of the download list: its sliding content covers two actions (delete, download again) that
// a leftward pan or swipe uncovers, 120 points wide; a pan let go past 60 points opens them, short of
// it closes them. A tap on open actions closes them, any other tap selects the row. The delegate
// decides whether the actions may be shown and hears every change.
//
// Threads: main queue only.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "services/DZMProgressView.h"

#include <memory>

namespace portico {

class DownloadCell;

class DownloadCellDelegate {
public:
    virtual ~DownloadCellDelegate() = default;
    virtual bool DownloadCellShouldShowRightBtn(DownloadCell& cell) = 0;
    virtual void DownloadCellShowRightBtn(DownloadCell&) {}
    virtual void DownloadCellHiddenRightBtn(DownloadCell&) {}
    virtual void DownloadCellSelecteCell(DownloadCell&) {}
    virtual void DownloadCellDeleteCell(DownloadCell&) {}
    virtual void DownloadCellReDownloadCell(DownloadCell&) {}
};

class DownloadCell : public ui::TableViewCell, public ui::GestureRecognizerDelegate {
public:
    static constexpr double kActionsWidth = 120;
    static constexpr double kOpenThreshold = 60;
    static constexpr double kAnimationSeconds = 0.3;

    static std::shared_ptr<DownloadCell> create(ui::Rect frame = {0, 0, 375, 70});
    explicit DownloadCell(ui::Rect frame); // use create()
    std::string typeName() const override { return "DownloadCell"; }

    // How far the sliding content is pushed left: 0 closed, kActionsWidth open.
    double right() const { return m_right; }
    void showRightBtn(bool show);
    void deletefile();
    void reDownload();
    void setSelected(bool selected, ui::Animated animated = ui::Animated::No) override;

    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;

    std::weak_ptr<DownloadCellDelegate> delegate;
    // Storage for the list's owner.
    bool nowDownload = false;
    std::int64_t indexPath = 0;

    std::shared_ptr<ui::View> slideView;
    std::shared_ptr<ui::Label> nameLabel, progressLabel, stateLabel;
    std::shared_ptr<ui::ImageView> loadStateImage, fileTypeImage;
    std::shared_ptr<DZMProgressView> progress;
    std::shared_ptr<ui::Button> deleteButton, reDownloadButton;

private:
    void makeParts();
    void awakeFromNib();
    void handlePan(ui::PanGestureRecognizer& pan);
    void handleSwipeFrom(ui::SwipeGestureRecognizer& swipe);
    void handleTapFrom();
    void setRight(double right);
    bool mayShow();

    double m_right = 0;
};

} // namespace portico
