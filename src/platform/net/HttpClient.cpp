/*
 * Carries out HTTP requests with libcurl and reports the outcome, good or bad, as an
 * HttpOperation. perform() and performInto() block the calling thread in run(); send() and
 * download() hand run() to the scheduler's global() and bring the completion back through async().
 * For each hop run() sets up a new curl handle and a new Sink, which onBody(), onHeader() and
 * onProgress() use while curl_easy_perform() is busy. The last functions turn a Value into
 * form-encoded text.
 */
#include "platform/net/HttpClient.h"

#include "platform/foundation/Url.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"
#include "platform/net/CookieJar.h"

#include <curl/curl.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace portico::net {

namespace {

constexpr std::string_view kLogArea = "net";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The first match wins. A missing header and an empty one look the same here; hasHeader() tells
// them apart.
std::string findHeader(const HeaderList& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name)) {
            return value;
        }
    }
    return {};
}

bool hasHeader(const HeaderList& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return equalsIgnoringCase(h.first, name); });
}

void globalInit() {
    static std::once_flag once;
    // Requests may start on several threads at once; call_once() makes the others wait until
    // libcurl is ready before they create a handle.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

fnd::Error transportError(CURLcode code, bool writingFile) {
    long ours = kUrlErrorUnknown;
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        ours = kUrlErrorTimedOut;
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
        ours = kUrlErrorUnsupportedURL;
        break;
    case CURLE_URL_MALFORMAT:
        ours = kUrlErrorBadURL;
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        ours = kUrlErrorCannotFindHost;
        break;
    case CURLE_COULDNT_CONNECT:
        ours = kUrlErrorCannotConnectToHost;
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        ours = kUrlErrorServerCertificateUntrusted;
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        ours = kUrlErrorSecureConnectionFailed;
        break;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        ours = kUrlErrorNetworkConnectionLost;
        break;
    case CURLE_TOO_MANY_REDIRECTS:
        ours = kUrlErrorHTTPTooManyRedirects;
        break;
    case CURLE_WRITE_ERROR:
        // onBody() causes this code both when fwrite() fails and when a body held in memory grows
        // too large, so only a transfer into a file is reported as a file error.
        ours = writingFile ? kUrlErrorCannotWriteToFile : kUrlErrorUnknown;
        break;
    default:
        break;
    }
    return fnd::Error{std::string(kUrlErrorDomain), ours, curl_easy_strerror(code)};
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Where one hop's answer goes: memory, or a file for downloads.
struct Sink {
    std::string* body = nullptr;
    std::FILE* file = nullptr;
    bool failed = false;
    bool tooLarge = false;
    std::size_t maxBytes = 0; // 0: no limit
    HeaderList* headers = nullptr;
    const HttpClient::Progress* progress = nullptr;
    // Starts below zero so that the first report passes the 0.01 step in onProgress() even at
    // fraction 0.
    float lastFraction = -1;
    const HttpClient::TransferControl* control = nullptr;
    long status = 0; // of the answer arriving now (each hop and interim answer has its own)
};

// libcurl ends the transfer when this returns anything other than the number of bytes it was
// given, so returning 0 is how a failed write or an oversized body stops it. The flags tell run()
// which of the two it was.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    if (sink->file) {
        if (std::fwrite(data, 1, n, sink->file) != n) {
            sink->failed = true;
            return 0;
        }
        return n;
    }
    // Checked before appending, so the body never grows past the limit: with 10 bytes allowed and
    // 8 held, a chunk of 3 is refused whole.
    if (sink->maxBytes && sink->body->size() + n > sink->maxBytes) {
        sink->tooLarge = true;
        return 0;
    }
    sink->body->append(data, n);
    return n;
}

// libcurl calls this once for each header line, with the line end still attached and no
// terminating null, so the length has to come from size * count.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.remove_suffix(1);
    }
    if (line.substr(0, 5) == "HTTP/") {
        sink->headers->clear(); // a new answer (after 100 Continue)
        const auto space = line.find(' ');
        // Takes the three characters after the first space: HTTP/1.1 404 Not Found gives 404.
        // onProgress() needs the status while the body is still arriving.
        sink->status =
            space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
        return n;
    }
    auto colon = line.find(':');
    // The blank line that ends the headers has no colon and is passed over here.
    if (colon == std::string_view::npos) {
        return n;
    }
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
        value.remove_prefix(1);
    }
    // Repeated names stay separate entries, which run() relies on to store each Set-Cookie line.
    sink->headers->emplace_back(std::string(line.substr(0, colon)), std::string(value));
    return n;
}

int onProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* sink = static_cast<Sink*>(user);
    // A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK, which run() turns into
    // a cancelled error. libcurl also calls this function while no data moves, so a stalled
    // transfer can be cancelled too.
    if (sink->control && sink->control->cancelled && sink->control->cancelled->load()) return 1;
    // Only the body that was asked for makes progress: an error page or a redirect's body arriving
    // whole must not read as the download done.
    if (sink->status < 200 || sink->status > 299) return 0;
    // Runs right here on the transferring thread, inside libcurl's callback, unlike progress,
    // which is posted to the main queue.
    if (sink->control && sink->control->bytes) sink->control->bytes(now, total);
    // total is 0 as long as the length is unknown, and then there is no fraction to report.
    if (sink->progress && *sink->progress && total > 0) {
        float fraction = static_cast<float>(static_cast<double>(now) / static_cast<double>(total));
        // Holds back steps under one percent, so 0.505 after 0.50 is not sent. The second test
        // lets the end through: 1.0 after 0.995 is a small step but is still reported, and only
        // once.
        if (fraction - sink->lastFraction >= 0.01f || (now == total && sink->lastFraction < 1.0f)) {
            sink->lastFraction = fraction;
            // Copied because the sink lives only as long as its hop, while the posted task may run
            // later.
            auto progress = *sink->progress;
            fnd::Scheduler::main().async([progress, fraction] { progress(fraction); });
        }
    }
    return 0;
}

// Other 3xx answers, such as 304, are handed to the caller as they are.
bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The exchange, redirects followed by hand so that cookies are chosen for every hop.
HttpOperation run(CookieJar& jar, const HttpRequest& request, std::FILE* file,
                  const HttpClient::Progress* progress,
                  const HttpClient::TransferControl* control = nullptr) {
    globalInit();
    HttpOperation op;
    op.request = request;
    // One deadline covers all hops: if the first takes 4 of 10 seconds, the redirect has 6 left. A
    // timeout of zero or less counts as one millisecond.
    auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::milliseconds(static_cast<long long>(std::max(request.timeout, 0.001) * 1000.0));
    std::string url = request.url;
    std::string method = request.method.empty() ? "GET" : request.method;
    std::string body = request.body;
    auto first = fnd::Url::parse(url);
    std::string firstHost = first ? first->host : std::string();

    for (int hop = 0;; ++hop) {
        // Each hop passes the same checks as the first address, so a redirect to a scheme other
        // than HTTP or HTTPS ends here.
        auto parsed = fnd::Url::parse(url);
        if (!parsed) {
            op.error = fnd::Error{std::string(kUrlErrorDomain), kUrlErrorBadURL, "bad URL"};
            return op;
        }
        if (!parsed->isHttp()) {
            op.error = fnd::Error{std::string(kUrlErrorDomain), kUrlErrorUnsupportedURL, "unsupported URL"};
            return op;
        }
        // libcurl gets the address as we read it, so it fetches from the host we checked.
        url = parsed->toString();
        auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The rest is cut to whole milliseconds, and 0 must stop here, because libcurl takes a
        // CURLOPT_TIMEOUT_MS of 0 as no limit at all.
        if (remaining.count() <= 0) {
            op.error = fnd::Error{std::string(kUrlErrorDomain), kUrlErrorTimedOut, "The request timed out."};
            return op;
        }

        // With a new handle, options of the previous hop, such as a POST body, can't carry over.
        std::unique_ptr<CURL, CurlDeleter> easy(curl_easy_init());
        if (!easy) {
            op.error = fnd::Error{std::string(kUrlErrorDomain), kUrlErrorUnknown, "no curl handle"};
            return op;
        }
        CURL* c = easy.get();
        // Drops what the previous hop left, so the caller sees the headers, body and address of
        // the last hop only.
        op.response = HttpResponse{};
        op.response.url = url;
        Sink sink;
        sink.body = &op.response.body;
        sink.headers = &op.response.headers;
        sink.progress = progress;
        sink.control = control;
        sink.maxBytes = request.maxBodyBytes;
        if (file) {
            // A redirect's own body never reaches the file.
            std::fflush(file);
            // The flush above comes first so that buffered bytes don't land in the file after it
            // was emptied; the rewind below then makes writing start at 0 again.
            if (ftruncate(fileno(file), 0) != 0) {
                op.error = fnd::Error{std::string(kUrlErrorDomain), kUrlErrorCannotWriteToFile,
                                      "cannot write the file"};
                return op;
            }
            std::rewind(file);
            sink.file = file;
        }

        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps libcurl from using signals for its timeouts, which would not work with transfers
        // on several threads.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
        curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &sink);
        // libcurl calls the progress function only with this set to 0; otherwise cancelling would
        // have no effect either.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sink);

        if (method == "GET") {
            curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            // Sends a HEAD request and keeps libcurl from waiting for a body that won't come.
            curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        } else {
            if (method != "POST") {
                // Changes only the method name on the request line; the rest is still set up as a
                // POST, so PUT or DELETE also send the body.
                curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
            }
            curl_easy_setopt(c, CURLOPT_POST, 1L);
            // Has to be set before CURLOPT_COPYPOSTFIELDS, which copies this many bytes at once.
            // Without it libcurl would measure the text itself and stop at the first null byte.
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, body.c_str());
        }

        curl_slist* list = nullptr;
        bool ownCookie = false;
        for (const auto& [name, value] : request.headers) {
            if (equalsIgnoringCase(name, "Cookie")) {
                // The caller's own cookies stay with the host they were meant for.
                if (parsed->host != firstHost || value.empty()) {
                    continue;
                }
                ownCookie = true;
            }
            // Matters after a redirect has turned a POST into a GET: the body is gone, so its type
            // must not go along.
            if (equalsIgnoringCase(name, "Content-Type") && method == "GET") {
                continue;
            }
            std::string line = name + ": " + value;
            list = curl_slist_append(list, line.c_str());
        }
        if (!hasHeader(request.headers, "User-Agent")) {
            std::string line = "User-Agent: " + HttpClient::defaultUserAgent();
            list = curl_slist_append(list, line.c_str());
        }
        // When the caller's own Cookie header was sent, the jar adds nothing. If that header was
        // left out above, the jar's cookies for this address are used.
        if (!ownCookie && request.handleCookies) {
            std::string cookies = jar.cookieHeaderForUrl(url);
            if (!cookies.empty()) {
                std::string line = "Cookie: " + cookies;
                list = curl_slist_append(list, line.c_str());
            }
        }
        // A name with nothing after the colon removes libcurl's own Expect header, so a larger
        // POST isn't held up waiting for a 100 Continue.
        list = curl_slist_append(list, "Expect:");
        std::unique_ptr<curl_slist, SlistDeleter> headers(list);
        // libcurl keeps this pointer without copying the list, so its owner above must live until
        // the transfer is over.
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);

        CURLcode result = curl_easy_perform(c);
        // Read before the result is checked, so a transfer that broke off midway still shows the
        // status it received; it stays 0 when no answer came.
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        op.response.status = status;
        if (result != CURLE_OK) {
            if (sink.failed) {
                result = CURLE_WRITE_ERROR;
            }
            op.error = transportError(result, file != nullptr);
            // Needs both the abort code and the flag, so a cancel that comes just after another
            // failure doesn't hide that failure.
            if (result == CURLE_ABORTED_BY_CALLBACK && control && control->cancelled &&
                control->cancelled->load()) {
                op.error = fnd::Error{std::string(kUrlErrorDomain), kUrlErrorCancelled, "cancelled"};
            }
            // Replaces only the message. The code stays kUrlErrorUnknown, since the limit applies
            // only to bodies kept in memory.
            if (sink.tooLarge) {
                op.error->message = "the answer is larger than allowed";
                log::warn(kLogArea, "refused an answer over " + std::to_string(sink.maxBytes) +
                                        " bytes from " + fnd::addressForLog(url));
            }
            log::debug(kLogArea, std::string("transfer failed: ") + curl_easy_strerror(result));
            return op;
        }
        // Done before any redirect is followed, so a cookie set by a 302 can already go out with
        // the next hop.
        if (request.handleCookies) {
            for (const auto& [name, value] : op.response.headers) {
                if (equalsIgnoringCase(name, "Set-Cookie")) {
                    jar.setCookieFromHeader(url, value);
                }
            }
        }
        std::string location = findHeader(op.response.headers, "Location");
        // A redirect status without a Location is returned as an ordinary answer, with no error.
        if (!isRedirect(status) || location.empty()) {
            return op;
        }
        // hop equals the redirects followed so far: with maxRedirects = 2, hops 0 and 1 may go on
        // and a third redirect fails. Its response stays in op beside the error.
        if (hop >= request.maxRedirects) {
            op.error = fnd::Error{std::string(kUrlErrorDomain), kUrlErrorHTTPTooManyRedirects,
                                  "too many HTTP redirects"};
            return op;
        }
        // Location may be relative, so it is resolved against the address that sent it and not
        // against the first one.
        auto next = fnd::resolveUrl(url, location);
        if (!next) {
            op.error = fnd::Error{std::string(kUrlErrorDomain), kUrlErrorBadURL, "bad redirect"};
            return op;
        }
        // A 303 becomes a GET whatever the method was, a 301 or 302 only after a POST. 307 and 308
        // keep the method and send the body again.
        if (status == 303 || ((status == 301 || status == 302) && method == "POST")) {
            method = "GET";
            body.clear();
        }
        url = *next;
    }
}

} // namespace

std::string HttpRequest::header(std::string_view name) const {
    return findHeader(headers, name);
}

// Changes the first header of that name, whatever its case, and keeps its place and spelling;
// later duplicates stay untouched.
void HttpRequest::setHeader(std::string name, std::string value) {
    for (auto& h : headers) {
        if (equalsIgnoringCase(h.first, name)) {
            h.second = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

std::string HttpResponse::header(std::string_view name) const {
    return findHeader(headers, name);
}

// Text/HTML; charset=utf-8 gives text/html, and a missing header gives an empty string.
std::string HttpResponse::mimeType() const {
    std::string type = header("Content-Type");
    type = type.substr(0, type.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) {
        type.pop_back();
    }
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return type;
}

// The jar is not owned and must outlive the client and its running requests. With null, each
// request uses CookieJar::shared().
HttpClient::HttpClient(CookieJar* jar) : m_jar(jar) {}

HttpClient& HttpClient::shared() {
    static HttpClient client;
    return client;
}

std::string HttpClient::defaultUserAgent() {
    static const std::string agent =
        std::string("Portico/1.0 (Linux) libcurl/") + curl_version_info(CURLVERSION_NOW)->version;
    return agent;
}

HttpOperation HttpClient::perform(const HttpRequest& request) const {
    return run(m_jar ? *m_jar : CookieJar::shared(), request, nullptr, nullptr);
}

// The file stays open and belongs to the caller, who still has to flush or close it. It must be a
// regular file open for writing, as run() empties and rewinds it before each hop.
HttpOperation HttpClient::performInto(const HttpRequest& request, std::FILE* file,
                                      const TransferControl& control) const {
    return run(m_jar ? *m_jar : CookieJar::shared(), request, file, nullptr, &control);
}

void HttpClient::send(HttpRequest request, Completion completion) {
    // The task takes the jar pointer and not this, so it never touches the client object after
    // send() has returned.
    CookieJar* jar = m_jar;
    fnd::Scheduler::main().global(
        [jar, request = std::move(request), completion = std::move(completion)]() mutable {
            auto op = std::make_shared<const HttpOperation>(
                run(jar ? *jar : CookieJar::shared(), request, nullptr, nullptr));
            fnd::Scheduler::main().async([op, completion = std::move(completion)] {
                if (completion) {
                    completion(op);
                }
            });
        });
}

// Writes to a temporary file beside the target and renames it only after a complete, successful
// answer, so a failed download leaves an older file at path untouched. Being in the same folder
// keeps both on one file system, which rename() needs.
void HttpClient::download(HttpRequest request, std::string path, Progress progress, Completion completion) {
    CookieJar* jar = m_jar;
    fnd::Scheduler::main().global([jar, request = std::move(request), path = std::move(path),
                                   progress = std::move(progress),
                                   completion = std::move(completion)]() mutable {
        HttpOperation result;
        std::string temp = path + ".partXXXXXX";
        int fd = mkstemp(temp.data());
        std::FILE* file = fd >= 0 ? fdopen(fd, "w+b") : nullptr;
        if (!file) {
            // mkstemp() may have worked where fdopen() failed; no FILE owns the descriptor then,
            // so it and the empty file are removed by hand.
            if (fd >= 0) {
                close(fd);
                unlink(temp.c_str());
            }
            result.request = request;
            result.error = fnd::Error{std::string(kUrlErrorDomain), kUrlErrorCannotWriteToFile,
                                      "cannot create the download file"};
        } else {
            result = run(jar ? *jar : CookieJar::shared(), request, file, &progress);
            bool whole = !result.error && result.response.isSuccess();
            // Some write failures, such as a full disk, may show up only here, so this comes
            // before the rename. An error from the transfer itself is kept, not overwritten.
            if (std::fflush(file) != 0 || fsync(fileno(file)) != 0) {
                whole = false;
                if (!result.error) {
                    result.error = fnd::Error{std::string(kUrlErrorDomain), kUrlErrorCannotWriteToFile,
                                              "cannot write the file"};
                }
            }
            std::fclose(file);
            if (whole && std::rename(temp.c_str(), path.c_str()) != 0) {
                whole = false;
                result.error = fnd::Error{std::string(kUrlErrorDomain), kUrlErrorCannotWriteToFile,
                                          "cannot move the download into place"};
            }
            // An answer that isSuccess() rejects also ends here but leaves result.error unset, so
            // the completion has to look at the response as well.
            if (!whole) {
                unlink(temp.c_str());
            }
        }
        auto op = std::make_shared<const HttpOperation>(std::move(result));
        fnd::Scheduler::main().async([op, completion = std::move(completion)] {
            if (completion) {
                completion(op);
            }
        });
    });
}

namespace {

// Flattens nested values into pairs with bracketed keys, calling itself for each level: the key a
// with {"b": [1, 2]} gives a[b][] twice, with 1 and 2. An empty object or array adds no pair,
// while null adds its key with an empty value.
void appendPairs(std::vector<std::pair<std::string, std::string>>& out, const std::string& key,
                 const fnd::Value& value) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            appendPairs(out, key.empty() ? it.key() : key + "[" + it.key() + "]", it.value());
        }
    } else if (value.is_array()) {
        for (const auto& item : value) {
            appendPairs(out, key + "[]", item);
        }
    } else if (value.is_null()) {
        out.emplace_back(key, "");
    } else {
        out.emplace_back(key, fnd::describe(value));
    }
}

} // namespace

std::string percentEscape(std::string_view text) {
    // Letters, digits, "-._~" and the "/" and "?" a query value may hold as they are.
    static constexpr std::string_view kFormValueAllowed =
        "-./0123456789?ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~";
    return fnd::percentEncode(text, kFormValueAllowed);
}

std::string formEncode(const fnd::Value& parameters) {
    if (!parameters.is_object()) {
        return {};
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    appendPairs(pairs, "", parameters);
    std::string out;
    for (const auto& [key, value] : pairs) {
        if (!out.empty()) {
            out.push_back('&');
        }
        // Keys are escaped as well: the brackets from appendPairs() are not among the allowed
        // characters, and neither are & and =, so the signs added here can't be confused with
        // data.
        out += percentEscape(key) + "=" + percentEscape(value);
    }
    return out;
}

} // namespace portico::net
