// GStreamer's discoverer behind device::MediaProbe: a file or an http(s) address holds video when
// the discoverer finds at least one video stream that is not a still image within the time limit.
#pragma once

namespace portico::gtk {

// Installs the probe (GStreamer starts with the first question).
void installGStreamerMediaProbe();

} // namespace portico::gtk
