// The root container's red-packet launch report: at every launch the maker's statistics service is
// told of the start ("type" "98") and its answer, when it succeeds, is handed to every screen with
// a copyright strip as the notification "setCopyrightBtn" ({"urlStr", "url", "redpacketID"}).
//
// Main queue only.
#pragma once

namespace portico {

class SliderViewController;

// The launch flow's red-packet step.
void getHongBao(SliderViewController& container);
// Puts getHongBao into the launch flow's red-packet slot when the slot is empty.
void installLaunchReport();

} // namespace portico
