// A download of one address into one file that continues from the size already on disk: the request
// asks for "Range: bytes=<size>-" with "If-Range: <validator>" when the file has bytes and the
// validator (ETag or Last-Modified) of the answer that began them is kept beside it (a hidden
// ".<name>.validator"); without a validator the file is fetched whole. The answer decides what reaches
// the file, so that the file never mixes two answers nor holds an error body:
//   206 whose Content-Range starts at the local size  the new bytes are appended
//   200 (the server sent the whole file)              the file is written anew from the start
//   416 whose complete size equals the local size     the file was already complete: success
//   206 or 416 that do not fit, or a 206 of another ETag  the bytes on disk are dropped and the file
//                                                      starts over once from its first byte
//   anything else                                      the file stays as it was; failure
// The body goes to a temporary file beside the target first and is moved into the target when the
// transfer stops; bytes of a fitting answer that arrived before an interruption are kept.
//
// A start() after pause() continues once the paused transfer has let go of the file; so does the
// start() of another download of the same file.
//
// Threads: start(), pause() and cancel() on the main queue; progress and the completion arrive on the
// main queue; the transfer runs on a worker.
#pragma once

#include "platform/net/HttpClient.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace portico::net {

class ResumableDownload : public std::enable_shared_from_this<ResumableDownload> {
public:
    enum class State { Ready, Running, Paused, Cancelled, Finished, Failed };
    // Bytes so far and in all, each counting what was on disk before, and the fraction done.
    using Progress = std::function<void(std::int64_t received, std::int64_t expected, double fraction)>;
    using Completion = std::function<void(std::shared_ptr<const HttpOperation> operation)>;

    static std::shared_ptr<ResumableDownload> create(std::string url, std::string path);

    const std::string& url() const { return m_url; }
    const std::string& path() const { return m_path; }
    State state() const { return m_state; }
    bool isPaused() const { return m_state == State::Paused; }
    // The size on disk when this transfer began (0 without a file).
    std::int64_t offset() const { return m_offset; }

    Progress progress;
    // success: a 200 or fitting 206 answer that arrived whole, or a 416 for a complete file.
    Completion success;
    // failure: the operation's transport error, or the HTTP status as an error (domain
    // NSURLErrorDomain, kUrlErrorBadServerResponse, the status in the message).
    std::function<void(std::shared_ptr<const HttpOperation> operation, const fnd::Error& error)> failure;

    void start();
    // Stops the transfer and keeps what arrived; a later start() continues from the size on disk.
    void pause();
    // Stops the transfer for good.
    void cancel();

    // What an answer does to a file of `localSize` bytes.
    enum class Outcome { Append, Replace, AlreadyComplete, Refuse };
    static Outcome outcomeOf(long status, const std::string& contentRange, std::int64_t localSize);
    // The size of a file; 0 when there is none or it cannot be read.
    static std::int64_t fileSizeForPath(const std::string& path);

private:
    ResumableDownload(std::string url, std::string path);
    void begin();
    void finish(std::shared_ptr<const HttpOperation> operation, bool stopped, Outcome outcome);
    // The transfer into `path` has let go of the file: the next download waiting for it begins.
    static void release(const std::string& path);

    std::string m_url;
    std::string m_path;
    State m_state = State::Ready;
    std::int64_t m_offset = 0;
    std::shared_ptr<std::atomic<bool>> m_stop;
    // A transfer's worker has not reported yet; a start() meanwhile waits for it, so that two
    // transfers never write the file at once.
    bool m_inFlight = false;
    bool m_startPending = false;
    // This start() has already begun the file anew after a continuation that did not fit.
    bool m_startedOver = false;
};

} // namespace portico::net
