// Cairo drawings handed to GTK as textures of our own.
//
// GTK's GL renderer keeps the picture of a Cairo node under the node's address for some frames
// after the node is gone. A node made later at the same address is then shown with the old
// picture: in a software-drawn window the web engine makes a new Cairo node for every frame of the
// page, so a view drawn by a Cairo node showed a shrunken copy of the page (and the page the view's
// picture) until the view changed again. A texture node is keyed by its texture, which cannot be
// mistaken for another, so what the views draw goes to GTK as textures. Main thread only.
#pragma once

#include <gtk/gtk.h>

namespace portico::gtk {

// A node showing what `recording` (a recording surface in the node's coordinates) inked, rastered
// at `scale` device pixels per point; nothing when it inked nothing. The caller owns the node.
GskRenderNode* drawnNode(cairo_surface_t* recording, int scale);

} // namespace portico::gtk
