// Fills the launch flow's steps with the root container's own start page, guide pages, launch
// advertisement and floating button (done by the start-up). Main queue only.
#pragma once

namespace portico {

void installLaunchSteps();

} // namespace portico
