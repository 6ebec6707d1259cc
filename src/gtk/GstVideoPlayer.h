// The video players of the desktop: GStreamer's playbin decodes the file or address, an application
// sink hands each frame as an RGBA image to the player's view, and the bus (watched on the GLib main
// loop) reports readiness, errors and the end. Main thread only.
#pragma once

namespace portico::gtk {

// Installs GStreamer as ui::VideoPlayer's backend (started with the first player).
void installGStreamerVideo();

} // namespace portico::gtk
