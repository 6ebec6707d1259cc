// The constant tables of the root container: the side-menu look chosen by "Slidertype", the poses and
// pan decisions of the side menu, and the orientation codes.
//
// Values only; any thread.
#pragma once

namespace portico {

// What the start-up gives the root container and the side menu for one "Slidertype".
struct SliderLook {
    int style = 0;                            // root container: 0 main page moves aside, 1 menu over it
    double LeftSContentScale = 0.85;          // main page's scale while open; menu's scale while closed
    double LeftSContentOffset = 160;          // main page's left edge while open
    double LeftContentViewSContentOffset = 0; // how far the menu content sits left while closed
    double LeftSJudgeOffset = 100;            // pan distance that opens or closes
    int menuStyle = 0;                        // side menu's `style` (1: over the content)
    int contenViewWidth = 0;                  // side menu's content width

    // "Slidertype" 0 (or missing), 1 or any other value, on a screen of W x H points.
    static SliderLook forSliderType(long long sliderType, double W, double H);
};

// A pose of the menu content: the scale and the horizontal translation given to `changeLeftView`.
struct MenuPose {
    double scale = 1;
    double translation = 0;
    bool operator==(const MenuPose&) const = default;
};

// The alpha of the black backdrop behind an overlay menu ("style" non-zero): 0 closed, 0.5 open.
double menuBackdropAlpha(double translation, double LeftContentViewSContentOffset);

// What a released pan does.
enum class PanRelease { OpenLeft, OpenRight, Close, Nothing };

// The pan on the main page, released at `total` = start x + the translation.
PanRelease mainPanRelease(double total, double LeftSJudgeOffset, double RightSJudgeOffset, bool leftAvailable,
                          bool rightAvailable);
// The pan on an overlay menu, released having been dragged `dragLeft` points to the left.
PanRelease menuPanRelease(double dragLeft, double LeftSJudgeOffset, bool leftAvailable);

// The interface orientations of the phone platform.
enum InterfaceOrientation : int {
    kOrientationUnknown = 0,
    kOrientationPortrait = 1,
    kOrientationPortraitUpsideDown = 2,
    kOrientationLandscapeRight = 3,
    kOrientationLandscapeLeft = 4,
};

// Orientation code "0"-"3" → the supported orientation mask (30, 2, 8, 16; others 26) and the
// orientation preferred for presentation (1, 1, 3, 4; others 0).
unsigned supportedOrientationMask(int code);
int preferredOrientation(int code);

} // namespace portico
