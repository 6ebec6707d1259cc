// A PNG of a GTK window as it shows on screen, web content included. Main thread only.
#pragma once

#include "platform/foundation/Result.h"

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>

namespace portico::gtk {

// Renders the window's widget tree with the window's own renderer and writes it as a PNG (savePng).
// The window must be shown and laid out (see the next function).
fnd::Status saveWindowScreenshot(GtkWindow* window, const std::filesystem::path& file);

// The widget as its window's renderer draws it (the caller owns the texture); nullptr while the
// widget is not shown, has no size or draws nothing.
GdkTexture* renderWidget(GtkWidget* widget);

// True when every pixel of the texture is the same (a fully transparent picture included).
bool isOneColour(GdkTexture* texture);

// True when two pictures show the same thing, whatever their sizes: a grid of points over each, at
// the same fractions of width and height, has the same colours within a small difference per channel.
bool showSamePicture(GdkTexture* a, GdkTexture* b);

// Writes the texture as a PNG file atomically: readers of the file see the old picture or the new
// one whole, also when the program dies while writing.
fnd::Status savePng(GdkTexture* texture, const std::filesystem::path& file);

// Runs `then` once the window's next frame has been laid out and painted, so that what was changed
// just before shows; false, and nothing runs, while the window shows no frames (it is not mapped).
bool afterNextFrame(GtkWindow* window, std::function<void()> then);

// saveWindowScreenshot once the window's next frame has been painted; done(status) runs on the main
// thread (at once with the error when the window is not shown).
void saveWindowScreenshotAfterNextFrame(GtkWindow* window, const std::filesystem::path& file,
                                        std::function<void(fnd::Status)> done);

} // namespace portico::gtk
