// The share panel's entries: a title (shown under the icon, and what the callers' select blocks
// dispatch on) and the name of the icon image in the bundle. A group opens a second page with its
// own entries.
//
// Values only; main queue.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace portico {

class YItem {
public:
    YItem(std::string title, std::string icon) : title(std::move(title)), icon(std::move(icon)) {}
    virtual ~YItem() = default;

    std::string title;
    std::string icon;
};

class YGroup : public YItem {
public:
    using YItem::YItem;
    std::vector<std::shared_ptr<YItem>> items;
};

using YItemPtr = std::shared_ptr<YItem>;

} // namespace portico
