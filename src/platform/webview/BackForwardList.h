// The history of a web view. Values only; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace portico::webview {

struct BackForwardListItem {
    std::uint64_t identifier = 0; // stable for the item's life in its list
    std::string URL;
    std::string initialURL;
    std::string title;
    bool operator==(const BackForwardListItem&) const = default;
};

struct BackForwardList {
    std::optional<BackForwardListItem> currentItem;
    std::vector<BackForwardListItem> backList;    // in visit order: the oldest page first
    std::vector<BackForwardListItem> forwardList; // in visit order: the next page first
};

} // namespace portico::webview
