/*
 * Builds a page's data address from a settings pattern, keeps answers as files and starts requests
 * whose late answers are dropped. A copy is tested for its shape both when written and when read,
 * so a page gets a value of the expected form or none. Background writes and requests share one
 * idea: a number is raised at each start and compared again before acting, so that only the latest
 * start counts.
 */
#include "pages/PageData.h"

#include "core/DataRequest.h"
#include "core/ImageLoader.h"
#include "core/helpers/DictionaryHelpers.h"
#include "core/helpers/StringHelpers.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"
#include "settings/SettingsReaders.h"

#include <map>
#include <mutex>

namespace portico {

namespace {
// Printable ASCII less what would end or split a query value, and blanks.
constexpr std::string_view kParamAllowed = "!$%'()*+,-./0123456789:;@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]_"
                                           "abcdefghijklmnopqrstuvwxyz~";
} // namespace

std::string encodedPageParam(const std::string& param) {
    // "a b&c" becomes "a%20b%26c". The percent sign is in the allowed set, so a parameter that is
    // already encoded is not encoded twice.
    return fnd::percentEncode(param, kParamAllowed);
}

std::optional<std::string> nativeDataAddress(std::string_view settingKey, const std::string& param) {
    const std::string pattern = settingText(settingKey);
    const std::string value = encodedPageParam(param);
    std::string address;
    // Each '*' of the pattern is replaced: "id=*" with parameter "7" gives "id=7". The inserted
    // value is not scanned again, so a '*' inside the parameter stays.
    for (char c : pattern) {
        if (c == '*')
            address += value;
        else
            address += c;
    }
    // The empty result makes LatestRequest::start report a failure instead of sending a request.
    if (!ImageLoader::isWebAddress(address)) return std::nullopt;
    return address;
}

bool hasShape(const fnd::Value& value, CopyShape shape) {
    if (!value.is_object()) return false;
    switch (shape) {
    case CopyShape::HomeAnswer: {
        const fnd::Value* all = fnd::find(value, "all_data");
        return all && all->is_array();
    }
    case CopyShape::ListPage:
    case CopyShape::CategoryList: {
        const fnd::Value* list = fnd::find(value, "list");
        return list && list->is_array();
    }
    case CopyShape::MemberData:
        return true;
    }
    return false;
}

PageCopy::PageCopy(std::string fileName, const std::string& key, CopyShape shape) : m_shape(shape) {
    if (key.empty()) {
        m_fileName = std::move(fileName);
        return;
    }
    // With a key, "home.json" becomes "home-", the key's MD5 and ".json"; a name without a dot
    // just gets the hash at its end. The hash gives a name that fits a file whatever characters
    // the key holds.
    const auto dot = fileName.rfind('.');
    const std::string stem = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : fileName.substr(dot);
    m_fileName = stem + "-" + md5String(key) + ext;
}

void PageCopy::store(const fnd::Value& value) const {
    if (hasShape(value, m_shape)) writeDic(value, m_fileName);
}

namespace {
// The latest write asked for each copy file; a write runs only while it is still the latest.
struct CopyWrites {
    std::mutex mutex;
    std::map<std::string, std::uint64_t, std::less<>> latest;
};
CopyWrites& copyWrites() {
    static auto* writes = new CopyWrites; // workers may still write while the program ends
    return *writes;
}
} // namespace

void PageCopy::storeInBackground(fnd::Value value) const {
    if (!hasShape(value, m_shape)) return;
    auto& writes = copyWrites();
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(writes.mutex);
        // Taken on the calling thread, so the order of the calls, not that of the workers, decides
        // which write is the latest.
        ticket = ++writes.latest[m_fileName];
    }
    auto kept = std::make_shared<fnd::Value>(std::move(value));
    // The block carries its own copy of this object, which may be gone when the block runs. The
    // value sits behind a shared pointer, so copying the block does not copy the data.
    fnd::Scheduler::main().global([copy = *this, kept = std::move(kept), ticket]() mutable {
        auto& writes = copyWrites();
        {
            // Held while writing, so that a newer write cannot finish before an older one checks.
            std::lock_guard lock(writes.mutex);
            // If tickets 4 and 5 were given for one file, the block with 4 finds 5 here and writes
            // nothing, whichever runs first.
            if (writes.latest[copy.m_fileName] == ticket) copy.store(*kept);
        }
        kept.reset(); // freed here, not on the main queue
    });
}

std::optional<fnd::Value> PageCopy::load() const {
    fnd::Value value = readDicFromFile(m_fileName);
    if (!hasShape(value, m_shape)) return std::nullopt;
    return value;
}

void LatestRequest::start(const std::optional<std::string>& address,
                          std::function<void(fnd::Value answer)> success, std::function<void()> failure) {
    // Raised before the address is checked, so even a start without an address makes earlier
    // answers stale.
    const std::uint64_t generation = ++*m_generation;
    std::weak_ptr<std::uint64_t> weak = m_generation;
    auto current = [weak, generation] {
        auto latest = weak.lock();
        return latest && *latest == generation;
    };
    if (!address) {
        // Posted and not called directly, so that failure does not run inside start() and a newer
        // start can still overtake it.
        fnd::Scheduler::main().async([current, failure] {
            if (current()) failure();
        });
        return;
    }
    DataRequest().getForUrl(
        *address,
        [current, success](DataRequest::Operation, std::optional<fnd::Value> answer) {
            // The answer itself, not a copy (a home answer has a thousand modules).
            if (current()) success(answer ? std::move(*answer) : fnd::Value());
        },
        [current, failure](DataRequest::Operation, const fnd::Error&) {
            if (current()) failure();
        });
}

} // namespace portico
