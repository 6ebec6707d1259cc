// The steps of the launch flow that the root container runs when its view loads, in its fixed order:
// the floating button ("isFloatMenu"), the guide pages or the start page, the launch advertisement,
// the red-packet launch report and the version check; and the two end steps that the ready report
// calls. Each step is a slot that the feature providing it fills at start-up; an empty slot is
// skipped, so the flow runs and ends with none of them present.
//
// Main queue only.
#pragma once

#include <functional>

namespace portico {

class SliderViewController;

struct LaunchFlow {
    using Step = std::function<void(SliderViewController&)>;

    Step suBtn;                                                     // adds the floating button
    std::function<bool(SliderViewController&)> setIntroductionView; // YES when guide pages are due
    Step getAD;                                                     // launch advertisement request
    Step addStartView;                                              // start page with countdown
    Step removeStartView;                                           // end of the start page (guarded)
    Step removeAD;                                                  // end of the advertisement (guarded)
    Step getHongBao;                                                // red-packet launch report
    Step checkVersionAndStoreVersion; // replaces the container's own version check (tests)

    // The steps in use (filled by the features at start-up).
    static LaunchFlow& shared();
};

namespace testing {
void resetLaunchFlow();
} // namespace testing

} // namespace portico
