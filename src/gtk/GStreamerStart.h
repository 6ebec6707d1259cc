// GStreamer is started on the first use of a video, the camera, the microphone or the media probe,
// not at launch: loading its plugin registry costs start-up time and a few megabytes that most runs
// never use.
// Any thread; it is started once, and a failure stays a failure.
#pragma once

#include <string_view>

namespace portico::gtk {

// True when GStreamer runs (started now or earlier); otherwise logs in `area` why `what` is missing
// ("no video: ...") and returns false.
bool startGStreamer(std::string_view area, std::string_view what);

} // namespace portico::gtk
