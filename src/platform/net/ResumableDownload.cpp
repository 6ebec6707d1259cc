#include "platform/net/ResumableDownload.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>

namespace portico::net {

namespace {

constexpr const char* kLogArea = "download";

// "bytes <first>-<last>/<size>" or "bytes */<size>": the first byte and the complete size (-1 for
// "*" or when absent).
struct ContentRange {
    std::int64_t first = -1;
    std::int64_t size = -1;
};

std::int64_t readNumber(std::string_view text) {
    std::int64_t value = -1;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < 0) return -1;
    return value;
}

std::optional<ContentRange> parseContentRange(std::string_view text) {
    constexpr std::string_view kUnit = "bytes ";
    if (text.substr(0, kUnit.size()) != kUnit) return std::nullopt;
    text.remove_prefix(kUnit.size());
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    ContentRange range;
    const std::string_view span = text.substr(0, slash);
    const std::string_view total = text.substr(slash + 1);
    if (total != "*") range.size = readNumber(total);
    if (span != "*") {
        const auto dash = span.find('-');
        if (dash == std::string_view::npos) return std::nullopt;
        range.first = readNumber(span.substr(0, dash));
        if (range.first < 0 || readNumber(span.substr(dash + 1)) < range.first) return std::nullopt;
    }
    return range;
}

bool appendFile(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    std::FILE* out = std::fopen(to.c_str(), "ab");
    bool ok = out != nullptr;
    char buffer[64 * 1024];
    while (ok) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, in);
        if (n == 0) break;
        ok = std::fwrite(buffer, 1, n, out) == n;
    }
    ok = ok && !std::ferror(in);
    if (out) ok = std::fflush(out) == 0 && fsync(fileno(out)) == 0 && std::fclose(out) == 0 && ok;
    std::fclose(in);
    return ok;
}

// The files a transfer may still move bytes into, and the downloads waiting to read their size.
// Main queue only.
struct FileUse {
    bool busy = false;
    std::deque<std::weak_ptr<ResumableDownload>> waiting;
};

std::map<std::string, FileUse>& fileUses() {
    static std::map<std::string, FileUse> uses;
    return uses;
}

// Removes the parts ("<file>.partXXXXXX") that transfers of an earlier run left when the program
// ended in the middle of them: each could be as large as the file, and nothing else reuses them. Only
// while the file is busy for this transfer, so no live transfer of this program owns one.
void removeLeftoverParts(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string prefix = target.filename().string() + ".part";
    std::error_code error;
    for (fs::directory_iterator it(target.parent_path(), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix) && it->is_regular_file(error))
            fs::remove(it->path(), error);
    }
}

// The validator of the bytes on disk: the ETag or Last-Modified of the answer that began the file,
// kept in a hidden file beside it. A continuation asks for the rest only of that version (If-Range).
std::string validatorPath(const std::string& path) {
    const std::filesystem::path target(path);
    return (target.parent_path() / ("." + target.filename().string() + ".validator")).string();
}

std::string storedValidator(const std::string& path) {
    auto bytes = fnd::readFile(validatorPath(path));
    if (!bytes.ok() || bytes->size() > 1024 || bytes->find_first_of("\r\n") != std::string::npos) return {};
    return *bytes;
}

// A strong ETag, else the Last-Modified date, else nothing (a weak ETag cannot ask for a range).
std::string validatorOf(const HttpResponse& response) {
    std::string etag = response.header("ETag");
    if (!etag.empty() && !etag.starts_with("W/")) return etag;
    return response.header("Last-Modified");
}

bool isETag(const std::string& validator) {
    return validator.starts_with("\"");
}

// Drops the bytes on disk and their validator: they cannot be continued.
void dropLocal(const std::string& path) {
    unlink(validatorPath(path).c_str());
    unlink(path.c_str());
}

} // namespace

ResumableDownload::ResumableDownload(std::string url, std::string path)
    : m_url(std::move(url)), m_path(std::move(path)) {}

std::shared_ptr<ResumableDownload> ResumableDownload::create(std::string url, std::string path) {
    return std::shared_ptr<ResumableDownload>(new ResumableDownload(std::move(url), std::move(path)));
}

std::int64_t ResumableDownload::fileSizeForPath(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<std::int64_t>(st.st_size);
}

ResumableDownload::Outcome ResumableDownload::outcomeOf(long status, const std::string& contentRange,
                                                        std::int64_t localSize) {
    const auto range = parseContentRange(contentRange);
    switch (status) {
    case 200:
        return Outcome::Replace;
    case 206:
        return range && range->first == localSize ? Outcome::Append : Outcome::Refuse;
    case 416:
        return range && localSize > 0 && range->size == localSize ? Outcome::AlreadyComplete
                                                                  : Outcome::Refuse;
    default:
        return Outcome::Refuse;
    }
}

void ResumableDownload::start() {
    if (m_state == State::Running) return;
    if (m_inFlight) {
        m_startPending = true;
        return;
    }
    m_state = State::Running;
    m_startedOver = false;
    // Another download's transfer may still append to or replace the file: its size is read once
    // that transfer has let go.
    if (FileUse& use = fileUses()[m_path]; use.busy) {
        use.waiting.push_back(weak_from_this());
        return;
    }
    begin();
}

void ResumableDownload::release(const std::string& path) {
    auto it = fileUses().find(path);
    if (it == fileUses().end()) return;
    it->second.busy = false;
    while (!it->second.waiting.empty()) {
        auto next = it->second.waiting.front().lock();
        it->second.waiting.pop_front();
        if (next && next->m_state == State::Running && !next->m_inFlight) {
            next->begin();
            return;
        }
    }
    fileUses().erase(it);
}

void ResumableDownload::begin() {
    fileUses()[m_path].busy = true;
    m_inFlight = true;
    m_offset = fileSizeForPath(m_path);
    // Bytes on disk continue only with the validator of their version: without one the file is
    // fetched whole again, since the server's file may have changed at the same address.
    const std::string validator = m_offset > 0 ? storedValidator(m_path) : std::string();
    if (validator.empty()) m_offset = 0;
    m_stop = std::make_shared<std::atomic<bool>>(false);
    HttpRequest request;
    request.url = m_url;
    request.timeout = 3600;
    if (m_offset > 0) {
        request.setHeader("Range", "bytes=" + std::to_string(m_offset) + "-");
        request.setHeader("If-Range", validator);
    }
    request.setHeader("Cache-Control", "no-cache");

    HttpClient::TransferControl control;
    control.cancelled = m_stop;
    std::weak_ptr<ResumableDownload> weakSelf = weak_from_this();
    const std::int64_t offset = m_offset;
    control.bytes = [weakSelf, offset, last = std::make_shared<std::int64_t>(-1)](std::int64_t now,
                                                                                  std::int64_t total) {
        if (total <= 0 || now == *last) return;
        *last = now;
        fnd::Scheduler::main().async([weakSelf, offset, now, total] {
            auto self = weakSelf.lock();
            if (!self || self->m_state != State::Running || !self->progress) return;
            const double all = static_cast<double>(total + offset);
            self->progress(now + offset, total + offset, static_cast<double>(now + offset) / all);
        });
    };
    const std::string path = m_path;
    auto keep = shared_from_this();
    fnd::Scheduler::main().global([keep, request, control, path, offset, validator] {
        HttpOperation result;
        Outcome outcome = Outcome::Refuse;
        removeLeftoverParts(path);
        std::string part = path + ".partXXXXXX";
        const int fd = mkstemp(part.data());
        std::FILE* file = fd >= 0 ? fdopen(fd, "w+b") : nullptr;
        if (!file) {
            if (fd >= 0) close(fd);
            result.request = request;
            result.error = fnd::Error{std::string(kUrlErrorDomain), kUrlErrorCannotWriteToFile,
                                      "cannot create the download file"};
        } else {
            result = HttpClient::shared().performInto(request, file, control);
            if (std::fflush(file) != 0 || fsync(fileno(file)) != 0) {
                result.error = fnd::Error{std::string(kUrlErrorDomain), kUrlErrorCannotWriteToFile,
                                          "cannot write the file"};
            }
            std::fclose(file);
            // What arrived of a fitting answer reaches the target; nothing else does.
            outcome = outcomeOf(result.response.status, result.response.header("Content-Range"), offset);
            // A continuation of another version than the one on disk (a server that ignored
            // If-Range) would stitch two files together.
            const std::string answered = validatorOf(result.response);
            if (outcome == Outcome::Append && isETag(validator) && isETag(answered) && answered != validator)
                outcome = Outcome::Refuse;
            bool moved = true;
            if (outcome == Outcome::Append) moved = appendFile(part, path);
            if (outcome == Outcome::Replace) {
                unlink(validatorPath(path).c_str());
                moved = std::rename(part.c_str(), path.c_str()) == 0;
                if (moved && !answered.empty()) (void)fnd::writeFileAtomically(validatorPath(path), answered);
            }
            // A range answer that does not fit what is on disk: those bytes cannot be continued.
            const long status = result.response.status;
            if (outcome == Outcome::Refuse && offset > 0 && (status == 206 || status == 416)) dropLocal(path);
            if (!moved && !result.error) {
                result.error = fnd::Error{std::string(kUrlErrorDomain), kUrlErrorCannotWriteToFile,
                                          "cannot move the download into place"};
            }
            unlink(part.c_str());
        }
        auto op = std::make_shared<const HttpOperation>(std::move(result));
        const bool stopped = control.cancelled->load();
        fnd::Scheduler::main().async([keep, op, stopped, outcome] { keep->finish(op, stopped, outcome); });
    });
}

void ResumableDownload::finish(std::shared_ptr<const HttpOperation> operation, bool stopped,
                               Outcome outcome) {
    m_inFlight = false;
    release(m_path);
    if (stopped || m_state == State::Paused || m_state == State::Cancelled) {
        if (m_startPending && m_state != State::Cancelled) {
            m_startPending = false;
            m_state = State::Paused;
            start();
        }
        return;
    }
    if (!operation->error && outcome != Outcome::Refuse) {
        m_state = State::Finished;
        if (success) success(operation);
        return;
    }
    // A continuation the server answered with a range that does not fit: the bytes on disk are gone,
    // and the file starts over, once, from its first byte (not again at every later launch).
    const long status = operation->response.status;
    if (!operation->error && m_offset > 0 && (status == 206 || status == 416) && !m_startedOver) {
        m_startedOver = true;
        log::info(kLogArea, "a continued download did not fit the file on disk; starting it over");
        if (FileUse& use = fileUses()[m_path]; use.busy) {
            use.waiting.push_back(weak_from_this());
            return;
        }
        return begin();
    }
    m_state = State::Failed;
    fnd::Error error = operation->error.value_or(
        fnd::Error{std::string(kUrlErrorDomain), kUrlErrorBadServerResponse,
                   "the server answered " + std::to_string(operation->response.status)});
    log::debug(kLogArea, "download failed: " + error.message);
    if (failure) failure(operation, error);
}

void ResumableDownload::pause() {
    if (m_state != State::Running) return;
    m_state = State::Paused;
    if (m_stop) m_stop->store(true);
}

void ResumableDownload::cancel() {
    if (m_state != State::Running && m_state != State::Paused && m_state != State::Ready) return;
    m_state = State::Cancelled;
    m_startPending = false;
    if (m_stop) m_stop->store(true);
}

} // namespace portico::net
