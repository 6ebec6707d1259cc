/*
 * Connects launch flow slots to the root container's own methods. The lambdas capture nothing and
 * work on the container they are handed, so the flow keeps no container alive. Each call
 * overwrites these six slots, whatever they held before.
 */
#include "app/LaunchSteps.h"

#include "app/LaunchFlow.h"
#include "app/SliderViewController.h"
#include "shell/SuspersionBtn.h"

namespace portico {

void installLaunchSteps() {
    auto& flow = LaunchFlow::shared();
    flow.suBtn = [](SliderViewController& slider) { slider.view()->addSubview(slider.suBtn()); };
    flow.setIntroductionView = [](SliderViewController& slider) { return slider.setIntroductionView(); };
    flow.getAD = [](SliderViewController& slider) { slider.getAD(); };
    flow.addStartView = [](SliderViewController& slider) { slider.addStartView(); };
    flow.removeStartView = [](SliderViewController& slider) { slider.removeStartView(); };
    flow.removeAD = [](SliderViewController& slider) { slider.removeAD(); };
}

} // namespace portico
