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

// How a drawing is rastered and handed to GTK for one widget's window: at the window's scale, and
// as a texture, except for GTK's Cairo renderer. That renderer keeps no picture between frames and
// converts the pixels of every texture it draws again at every frame (the whole window's, whatever
// changed), so there the rastered picture goes as a Cairo node, which it only composites; it keeps
// no pictures by node address either, so the mix-up above cannot happen there.
struct DrawnForm {
    int scale = 1;
    bool asTexture = true;
    bool operator==(const DrawnForm&) const = default;
};
DrawnForm drawnFormFor(GtkWidget* widget);

// A node showing what `recording` (a recording surface in the node's coordinates) inked, rastered
// in `form`; nothing when it inked nothing. The caller owns the node.
GskRenderNode* drawnNode(cairo_surface_t* recording, DrawnForm form);

} // namespace portico::gtk
