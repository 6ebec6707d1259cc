// The menu of a long press in a page: which items it offers and their titles, from what was
// pressed (an image, a link, both), whether a code was read in the image, and the switches. With
// an image inside a link the titles are fixed; for an image alone or a link alone they come from the
// settings (an item without a title when its setting is missing). Nothing applies: no menu.
//
// Pure; any thread.
#pragma once

#include "settings/SettingsReaders.h"

#include <string>
#include <vector>

namespace portico {

class LongPressSheet {
public:
    enum class Kind { SaveImage, ReadCode, CopyImageAddress, OpenInBrowser, CopyAddress, Cancel };
    struct Item {
        Kind kind;
        std::string title;
        bool operator==(const Item&) const = default;
    };
    struct Press {
        bool image = false; // an image was pressed
        bool link = false;  // a link surrounds the point
        bool code = false;  // a code was read in the image
    };

    static std::vector<Item> items(const Press& press, const SettingsLookup& settings);
};

} // namespace portico
