// Where a native page's data comes from and where its offline copy lies.
//
// The data address is a setting with every "*" replaced by the page parameter. The parameter is
// percent-encoded where it would change the address ("&", "=", "?", "#", blanks, controls, non-ASCII)
// and only http(s) addresses are requested.
//
// A copy is the last good answer of the shape the page reads, kept as a property list in the
// Documents folder, one per address: the page's own file name for an empty parameter, else that name
// with a digest of the address, so that one page never shows another's copy. A copy is written only
// from an answer of its shape (an error body never replaces a good copy) and read back only when it
// still has that shape (a truncated or foreign file counts as none).
//
// Any thread.
#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace portico {

// The setting's address with "*" replaced by the encoded parameter; nothing when that is not an
// http(s) address.
std::optional<std::string> nativeDataAddress(std::string_view settingKey, const std::string& param);
// The parameter as it may stand inside an address.
std::string encodedPageParam(const std::string& param);

// The shapes of the copies.
enum class CopyShape {
    HomeAnswer,  // an object whose "all_data" is a list
    ListPage,    // the "all_data" object of a list page: an object whose "list" is a list
    MemberData,  // the "all_data" object of the member page
    CategoryList // the category page's left list: an object whose "list" is a list
};
bool hasShape(const fnd::Value& value, CopyShape shape);

class PageCopy {
public:
    // `fileName` is the page's own name ("mainData.plist"); `key` the parameter or address that tells
    // copies apart ("" for the page's own file).
    PageCopy(std::string fileName, const std::string& key, CopyShape shape);

    const std::string& fileName() const { return m_fileName; }
    // Writes the value when it has the copy's shape; anything else leaves the old copy.
    void store(const fnd::Value& value) const;
    // The same on a worker, for pages that show an answer first: writing (and freeing) a large answer
    // on the main queue held back the page's first frame. Of the writes asked for one file, the last
    // asked is the one kept: an older answer never lands over a newer one.
    void storeInBackground(fnd::Value value) const;
    // The stored value, when there is one of the copy's shape.
    std::optional<fnd::Value> load() const;

private:
    std::string m_fileName;
    CopyShape m_shape;
};

// Requests of which only the latest counts: a page or pane starts them all through one of these, and
// an answer to an older request (overtaken by a reload, a category change or a newer request) is
// dropped. Main queue only.
class LatestRequest {
public:
    // GETs the address (none: fails at once). Exactly one of the blocks runs, on the main queue, and
    // only while no newer request was started here and this object lives.
    // The answer is handed over to `success` (null when the body was empty).
    void start(const std::optional<std::string>& address, std::function<void(fnd::Value answer)> success,
               std::function<void()> failure);
    // The number of requests started.
    std::uint64_t count() const { return *m_generation; }

private:
    std::shared_ptr<std::uint64_t> m_generation = std::make_shared<std::uint64_t>(0);
};

} // namespace portico
