// The picture of the screen that the cut-image shares send: what the key window shows, web content
// included (through its host), written also to the user's photo album, as the phone keeps every such
// picture.
//
// Threads: main queue only.
#pragma once

#include "platform/ui/Image.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace portico::ScreenCut {

// The key window's picture, saved to the album, to `done` on the main queue once the window shows
// its pages drawn; nullptr when no window shows.
void screenshot(std::function<void(ui::ImagePtr)> done);

// The picture's PNG bytes, or its JPEG bytes at full quality when no PNG can be made.
std::vector<std::uint8_t> shareBytes(const ui::Image& picture);

} // namespace portico::ScreenCut
