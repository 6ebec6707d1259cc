// A self-contained share sheet: a dimmed full-screen view with a sheet sliding up from the bottom,
// either a grid of icon buttons (ActionButton) under a prompt line, or a list of text rows
// (VerButton). Tapping an entry closes the sheet and reports its index through btnClick; tapping the
// dimmed area or 取消 only closes it. The share panel (YPopView) serves the application's shares; this
// sheet is for callers that want the older look.
//
// Threads: main queue only.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace portico {

// A grid entry: the image above the title; never shows a highlighted state.
class ActionButton : public ui::Button {
public:
    ActionButton();
    std::string typeName() const override { return "ActionButton"; }
    void setHighlighted(bool) override {}
    void layoutSubviews() override;
};

// A list entry: white, centred title, a hairline under it.
class VerButton : public ui::Button {
public:
    VerButton();
    std::string typeName() const override { return "VerButton"; }
    void layoutSubviews() override;
    std::shared_ptr<ui::View> lineView;
};

class ActionSheetView : public ui::View {
public:
    static constexpr long kListTag = 100;
    static constexpr long kGridTag = 200;
    static constexpr double kDuration = 0.25;

    // Built and already sliding in; style 0 is the grid, any other the list. The caller adds it to a
    // window and sets btnClick.
    static std::shared_ptr<ActionSheetView> initWithShareHeadOprationWith(std::vector<std::string> titles,
                                                                          std::vector<std::string> imageNames,
                                                                          std::string proTitle, int style);
    std::string typeName() const override { return "ActionSheetView"; }

    int showtype = 0;
    std::vector<std::string> shareBtnTitleArray;
    std::vector<std::string> shareBtnImgArray;
    std::string protext;
    std::function<void(long index)> btnClick;
    double LXActionSheetHeight = 0;

    // Parts, made on first use.
    std::shared_ptr<ui::View> backGroundView();
    std::shared_ptr<ui::View> topsheetView();
    std::shared_ptr<ui::Button> cancelBtn();
    std::shared_ptr<ui::Label> proL();

    // Styling, applied at once and not stored.
    void setProStr(const std::string& text);
    void setProFont(int size);
    void setCancelBtnColor(const ui::Color& color);
    void setCancelBtnFont(int size);
    void setOtherBtnColor(const ui::Color& color);
    void setOtherBtnFont(int size);
    void setDuration(double alpha);

    void tappedCancel();
    void BtnClick(ui::Button& button);
    void noTap() {}

    void loadActionSheetUi();
    void loadUiConfig();

    // The sheet's height as it slides in (grid style with the given counts).
    static double gridSheetHeight(std::size_t images, std::size_t titles, bool prompt);

    explicit ActionSheetView(ui::Rect frame);

private:
    std::vector<std::shared_ptr<ui::Button>> otherButtons();
    bool hasPrompt() const { return !protext.empty(); }

    std::shared_ptr<ui::View> m_backGroundView;
    std::shared_ptr<ui::View> m_topsheetView;
    std::shared_ptr<ui::Button> m_cancelBtn;
    std::shared_ptr<ui::Label> m_proL;
};

} // namespace portico
