/*
 * Fetches the customer's style sheet and script, stores them as Base64 files and hands out their
 * decoded text. The "cssDic" dictionary in the user defaults steers it: a filled address makes
 * read() start a download and return nothing, and a blank one makes it read the stored file. A
 * finished download blanks the address, which switches later reads to the file. Both files take
 * the same path through read() and download(), told apart by a Kind. The set of running downloads
 * is shared by these steps and is keyed by the target path.
 */
#include "core/GetCSSManager.h"

#include "core/helpers/StringHelpers.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "settings/CustomerSitePolicy.h"

#include <cstdio>

namespace portico {

namespace {

constexpr std::string_view kLogArea = "GetCSSManager";

// Held here rather than in a function-local static so that resetGetCSSManager() can drop it.
// Creation is unguarded and relies on the main-queue rule.
std::unique_ptr<GetCSSManager> g_manager;

// An entry that is absent or is not a dictionary comes back as null, so callers have one case to
// handle for both.
fnd::Value cssDic() {
    fnd::Value dic = fnd::UserDefaults::standardUserDefaults().objectForKey(GetCSSManager::kCssDicKey);
    return dic.is_object() ? dic : fnd::Value();
}

// The stored number of a file, or "-1" when there is none or when no new file is announced and the
// current one is missing.
std::string announcedNumber(const char* numberKey, const char* urlKey, const std::string& path) {
    fnd::Value dic = cssDic();
    auto number = fnd::textOf(dic, numberKey);
    if (!number) {
        return "-1";
    }
    auto url = fnd::textOf(dic, urlKey);
    // While a new address is announced, a missing file does not matter, since the download is to
    // bring it. With "cssno" at "5", a blank address and no file, the answer is "-1"; with a
    // filled address it is "5".
    if ((!url || url->empty()) && !fnd::fileExists(path)) {
        return "-1";
    }
    return *number;
}

} // namespace

// What differs between the two files: their keys in "cssDic", their place on disk, and whether the
// text is put on one line.
struct GetCSSManager::Kind {
    const char* numberKey;
    const char* urlKey;
    std::string path;
    bool styleSheet;
};

GetCSSManager& GetCSSManager::shareManager() {
    if (!g_manager) {
        g_manager = std::make_unique<GetCSSManager>();
    }
    return *g_manager;
}

std::string GetCSSManager::cssPath() {
    return fnd::joinPath(fnd::Paths::tmp(), "style.css");
}
std::string GetCSSManager::jsPath() {
    return fnd::joinPath(fnd::Paths::tmp(), "qzmJS.js");
}

std::optional<std::string> GetCSSManager::getCSS() {
    return read({"cssno", "cssurl", cssPath(), true});
}
std::optional<std::string> GetCSSManager::getJS() {
    return read({"jsno", "jsurl", jsPath(), false});
}

void GetCSSManager::downloadCSS() {
    download({"cssno", "cssurl", cssPath(), true});
}
void GetCSSManager::downloadJS() {
    download({"jsno", "jsurl", jsPath(), false});
}

std::optional<std::string> GetCSSManager::read(const Kind& kind) {
    fnd::Value dic = cssDic();
    // Without a stored number nothing is returned and no download starts from here, even if an
    // address is present.
    if (!fnd::find(dic, kind.numberKey)) {
        return std::nullopt;
    }
    auto url = fnd::textOf(dic, kind.urlKey);
    if (url && !url->empty()) {
        // A new file is announced: fetch it; this page goes without. The current file stays until
        // the new one has arrived whole.
        download(kind);
        return std::nullopt;
    }
    auto file = fnd::readFile(kind.path);
    if (!file.ok()) {
        log::debug(kLogArea, "no site file: " + file.error().message);
        return std::nullopt;
    }
    auto text = dencode(file.value());
    if (!text) {
        log::debug(kLogArea, "the site file is not Base64 of UTF-8 text");
        return std::nullopt;
    }
    if (!kind.styleSheet) {
        return text;
    }
    // One line for the page; blanks inside the style sheet stay, since selectors and values need
    // them.
    std::string css;
    css.reserve(text->size());
    // Each break becomes one blank, so "\r\n" gives two and the length stays as reserved. Working
    // byte by byte cannot damage UTF-8, because the bytes of longer characters are all 0x80 or
    // above.
    for (char c : *text) {
        css.push_back(c == '\r' || c == '\n' ? ' ' : c);
    }
    return trimBlanksAndLineBreaks(css);
}

// The address must be http or https, and its host must pass the customer's policy. The last test
// concerns the scheme: with an https main address an http file is refused, while with an http main
// address both schemes pass.
bool GetCSSManager::isAllowedFileAddress(const std::string& url) {
    auto parsed = fnd::Url::parse(url);
    if (!parsed || !parsed->isHttp()) {
        return false;
    }
    if (!CustomerSitePolicy::current()->allowsHost(parsed->host)) {
        return false;
    }
    auto main = fnd::Url::parse(customerMainUrl());
    return !(main && main->isSecure() && !parsed->isSecure());
}

void GetCSSManager::download(const Kind& kind) {
    fnd::Value dic = cssDic();
    auto url = fnd::textOf(dic, kind.urlKey);
    if (!url || url->empty()) {
        return;
    }
    // Pages may ask again while a file is still on its way; the address is blanked only at the
    // end, so without this test each request would start another transfer to the same path.
    if (isDownloading(kind.path)) {
        return;
    }
    if (!isAllowedFileAddress(*url)) {
        log::warn(kLogArea, std::string("refused a site file address outside the customer's site (") +
                                kind.urlKey + ")");
        return;
    }
    // Copied because the callback runs after this call has returned, when the Kind, a temporary of
    // the caller, is gone.
    std::string urlKey = kind.urlKey;
    std::string announced = *url;
    downloadFileWithOption(fnd::Value(), *url, kind.path,
                           [urlKey, announced](Operation, const fnd::Value&) {
                               // The dictionary is read afresh, as it may have changed during the
                               // transfer. If address A was fetched and B has been announced
                               // meanwhile, B stays and the next read fetches it.
                               fnd::Value current = cssDic();
                               // Blank the address only when it is still the one that was fetched.
                               if (current.is_object() && fnd::textOf(current, urlKey) == announced) {
                                   current[urlKey] = "";
                                   fnd::UserDefaults::standardUserDefaults().setObject(kCssDicKey, current);
                               }
                           },
                           {}, {});
}

void GetCSSManager::downloadFileWithOption(const fnd::Value& option, const std::string& inferface,
                                           const std::string& savedPath, DownloadSuccess downloadSuccess,
                                           DownloadFailure downloadFailure, DownloadProgress progress) {
    net::HttpRequest request;
    request.method = "POST";
    request.url = inferface;
    request.body = net::formEncode(option);
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    // Marked before the transfer starts and cleared on success and failure alike, so a failed file
    // can be tried again. The address check and the test for a running download are made earlier,
    // in download().
    m_downloading.insert(savedPath);
    net::HttpClient::shared().download(
        std::move(request), savedPath,
        [progress](float fraction) {
            log::debug(kLogArea, "download：" + std::to_string(fraction));
            if (progress) {
                progress(fraction);
            }
        },
        [savedPath, downloadSuccess, downloadFailure](Operation op) {
            // The manager may have been reset during the transfer, so it is looked up again
            // instead of being captured. Erasing a path that a newer manager does not track does
            // nothing. The mark is cleared before the blocks run, so a block can start the same
            // download again.
            if (g_manager) {
                g_manager->m_downloading.erase(savedPath);
            }
            if (!op->error && op->response.isSuccess()) {
                log::debug(kLogArea, "下载成功");
                if (downloadSuccess) {
                    downloadSuccess(op, fnd::Value(savedPath));
                }
                return;
            }
            log::debug(kLogArea, "下载失败");
            // A transport error is passed on as it is. Otherwise the status was not a success, and
            // an error is built with the domain and code DataRequest uses for that case; a 404
            // reads "Request failed (404)".
            fnd::Error error =
                op->error ? *op->error
                          : fnd::Error{"com.alamofire.error.serialization.response", -1011,
                                       "Request failed (" + std::to_string(op->response.status) + ")"};
            if (downloadFailure) {
                downloadFailure(op, error);
            }
        });
}

void GetCSSManager::removePath(const std::string& path) const {
    // The existence test comes first so that a file already gone does not log a warning.
    if (fnd::fileExists(path) && std::remove(path.c_str()) != 0) {
        log::warn(kLogArea, "could not delete a site file");
    }
}

std::optional<std::string> GetCSSManager::dencode(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    // Line breaks, padding and anything else outside the alphabet are skipped.
    auto bytes = fnd::base64Decode(text, fnd::Base64Input::IgnoreUnknown);
    if (!bytes || !fnd::isValidUTF8(*bytes)) {
        return std::nullopt;
    }
    return bytes;
}

// The list order is the order of the joined text. A script that is not in the bundle or cannot be
// read is left out, and the other is still returned.
std::string GetCSSManager::getResourcesStr() const {
    std::string joined;
    for (const char* name : {"qzm.jquery", "qzm.Axios"}) {
        if (auto path = fnd::Bundle::main().pathForResource(name, "js")) {
            if (auto text = fnd::readFile(*path); text.ok()) {
                joined += text.value();
            }
        }
    }
    return joined;
}

std::string GetCSSManager::announcedCssNo() {
    return announcedNumber("cssno", "cssurl", cssPath());
}

std::string GetCSSManager::announcedJsNo() {
    return announcedNumber("jsno", "jsurl", jsPath());
}

namespace testing {
// The next shareManager() call makes a manager with no tracked downloads. Transfers already
// running are not stopped.
void resetGetCSSManager() {
    g_manager.reset();
}
} // namespace testing

} // namespace portico
