/*
 * Turns the side-menu type, pan distances and orientation codes into plain values, with no state
 * and no required order of calls. The offsets computed for a SliderLook are in the same points
 * that the backdrop and pan functions take as arguments.
 */
#include "app/SliderViewControllerTables.h"

namespace portico {

SliderLook SliderLook::forSliderType(long long sliderType, double W, double H) {
    SliderLook look;
    // Stored as floats, as the container keeps them.
    const auto offset = static_cast<double>(static_cast<float>(0.66 * W));
    look.LeftSContentOffset = offset;
    look.LeftContentViewSContentOffset = offset;
    if (sliderType == 1) {
        look.LeftSContentScale = 1.0;
    } else if (sliderType == 0) {
        // With H = 844 this is 694 / 844, about 0.82; H must not be 0.
        look.LeftSContentScale = static_cast<double>(static_cast<float>((H - 150) / H));
    } else {
        look.style = 1;
        look.LeftSContentScale = 1.0;
        look.menuStyle = 1;
    }
    // The fraction is cut off: W = 390 gives an offset of about 257.4 and a width of 257.
    look.contenViewWidth = static_cast<int>(look.LeftSContentOffset);
    look.LeftSJudgeOffset = 80;
    return look;
}

double menuBackdropAlpha(double translation, double LeftContentViewSContentOffset) {
    // Avoids a division by zero. Otherwise, with an offset of 200, a translation of -200 gives 0,
    // -100 gives 0.25 and 0 gives 0.5.
    if (LeftContentViewSContentOffset == 0) return 0.5;
    return (translation / LeftContentViewSContentOffset + 1) * 0.5;
}

PanRelease mainPanRelease(double total, double LeftSJudgeOffset, double RightSJudgeOffset, bool leftAvailable,
                          bool rightAvailable) {
    // Exactly the judge offset does not open a side, whereas in menuPanRelease exactly that
    // distance already closes.
    if (total > LeftSJudgeOffset && leftAvailable) return PanRelease::OpenLeft;
    if (total < -RightSJudgeOffset && rightAvailable) return PanRelease::OpenRight;
    return PanRelease::Close;
}

PanRelease menuPanRelease(double dragLeft, double LeftSJudgeOffset, bool leftAvailable) {
    if (dragLeft >= LeftSJudgeOffset) return PanRelease::Close;
    return leftAvailable ? PanRelease::OpenLeft : PanRelease::Nothing;
}

unsigned supportedOrientationMask(int code) {
    // Each mask is a sum of 1 << orientation: 30 is 2 + 4 + 8 + 16, and 26 leaves out the 4 of
    // upside-down portrait.
    switch (code) {
    case 0:
        return 30;
    case 1:
        return 2;
    case 2:
        return 8;
    case 3:
        return 16;
    default:
        return 26;
    }
}

int preferredOrientation(int code) {
    switch (code) {
    case 0:
        return kOrientationPortrait;
    case 1:
        return kOrientationPortrait;
    case 2:
        return kOrientationLandscapeRight;
    case 3:
        return kOrientationLandscapeLeft;
    default:
        return kOrientationUnknown;
    }
}

} // namespace portico
