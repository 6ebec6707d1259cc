// The rows of the crash-safe write test: one per kind of file the application writes.
#include "FileKind.h"

#include "core/AdBlockList.h"
#include "core/GetCSSManager.h"
#include "core/MakerService.h"
#include "gtk/Screenshot.h"
#include "gtk/WebKitEngine.h"
#include "platform/device/ContactStore.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "platform/webview/WebsiteDataStore.h"
#include "services/LCDownloadManager.h"
#include "support/MainLoop.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sqlite3.h>

#include <charconv>
#include <filesystem>

namespace portico::crashsafe {

namespace {

using Version = std::uint64_t;

// Sizes large enough that a write takes a while, so that kills land inside writes too.
// Downloads are served as application/octet-stream: the test server would otherwise compress text
// for every request, which takes longer than the download itself.
constexpr const char* kBinary = "application/octet-stream";
constexpr std::size_t kDefaultsSize = 256 * 1024;
constexpr std::size_t kKeychainSize = 192 * 1024;
constexpr std::size_t kSiteFileSize = 384 * 1024;
constexpr std::size_t kAdBlockSize = 512 * 1024;
constexpr int kShotSide = 384; // an RGB picture whose bytes are a version text
constexpr std::size_t kDownloadSize = 4 * 1024 * 1024;

constexpr const char* kDefaultsKey = "crashSafeTest";
constexpr const char* kKeychainService = "crash-safe-test";

Version versionIn(const httplib::Request& request) {
    return std::stoull(request.matches[1].str());
}

// --- User defaults ---------------------------------------------------------------------------

std::string defaultsPath(const KindContext&) {
    return fnd::joinPath(fnd::Paths::preferences(), fnd::Paths::appIdentifier() + ".plist");
}

bool writeDefaults(const KindContext&, Version version) {
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    defaults.setObject(kDefaultsKey, versionText(version, kDefaultsSize));
    return defaults.synchronize();
}

std::optional<Version> readDefaults(const KindContext& context) {
    fnd::UserDefaults defaults(defaultsPath(context));
    auto text = defaults.stringForKey(kDefaultsKey);
    return text ? versionOf(*text) : std::nullopt;
}

// --- Keychain file ---------------------------------------------------------------------------

std::string keychainPath(const KindContext&) {
    return fnd::FileKeychain::defaultPath();
}

bool writeKeychain(const KindContext&, Version version) {
    return fnd::Keychain::shared().set(kKeychainService, "item", versionText(version, kKeychainSize)).ok();
}

std::optional<Version> readKeychain(const KindContext& context) {
    fnd::FileKeychain keychain(keychainPath(context));
    auto bytes = keychain.get(kKeychainService, "item");
    return bytes ? versionOf(*bytes) : std::nullopt;
}

// --- Site style sheet and script (Base64 text downloaded from the customer's server) ----------

void siteRoutes(httplib::Server& server, const std::string&) {
    auto answer = [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(fnd::base64Encode(versionText(versionIn(request), kSiteFileSize)), kBinary);
    };
    server.Get(R"(/site/(\d+))", answer);
    server.Post(R"(/site/(\d+))", answer);
}

// The download the site files go through, into the file's own place.
bool downloadSiteFile(const KindContext& context, Version version, const std::string& path) {
    std::optional<bool> done;
    GetCSSManager::shareManager().downloadFileWithOption(
        fnd::Value(), context.server + "/site/" + std::to_string(version), path,
        [&](GetCSSManager::Operation, const fnd::Value&) { done = true; },
        [&](GetCSSManager::Operation, const fnd::Error&) { done = false; }, {});
    return support::spinUntil([&] { return done.has_value(); }, std::chrono::seconds(30)) && *done;
}

// The site files as a page gets them: announced with a number and no new address, read from the
// temporary folder and decoded.
std::optional<Version> readSiteFile(bool styleSheet) {
    fnd::UserDefaults::resetStandardUserDefaults();
    testing::resetGetCSSManager();
    fnd::UserDefaults::standardUserDefaults().setObject(
        GetCSSManager::kCssDicKey, fnd::Value{{"cssno", "1"}, {"cssurl", ""}, {"jsno", "1"}, {"jsurl", ""}});
    auto text = styleSheet ? GetCSSManager::shareManager().getCSS() : GetCSSManager::shareManager().getJS();
    fnd::UserDefaults::resetStandardUserDefaults(); // nothing of this is written
    return text ? versionOf(*text) : std::nullopt;
}

// --- Advertisement-block list (the maker's service names the version and the address) ---------

void adBlockRoutes(httplib::Server& server, const std::string& base) {
    server.Post(R"(/service/(\d+)/index.php)",
                [base](const httplib::Request& request, httplib::Response& response) {
                    const std::string version = std::to_string(versionIn(request));
                    const fnd::Value answer{
                        {"code", 200}, {"data", {{"vno", version}, {"url", base + "/adblock/" + version}}}};
                    response.set_content(answer.dump(), "application/json");
                });
    server.Get(R"(/adblock/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(versionText(versionIn(request), kAdBlockSize), kBinary);
    });
}

bool writeAdBlockList(const KindContext& context, Version version) {
    MakerService::setServiceHost(context.server + "/service/" + std::to_string(version));
    std::optional<AdBlockList::Outcome> outcome;
    AdBlockList::getADHost([&](AdBlockList::Outcome o) { outcome = o; });
    return support::spinUntil([&] { return outcome.has_value(); }, std::chrono::seconds(30)) &&
           *outcome == AdBlockList::Outcome::Updated;
}

// Nothing in the application reads the list back yet: the check is that it is one whole version,
// as UTF-8 text, which the download insists on.
std::optional<Version> readAdBlockList(const KindContext&) {
    auto bytes = fnd::readFile(AdBlockList::listPath());
    if (!bytes || !fnd::isValidUTF8(*bytes)) return std::nullopt;
    return versionOf(*bytes);
}

// --- Cookies store (the web engine's own SQLite file, written by its network process) ------------

constexpr std::size_t kCookieSize = 3500; // a cookie value must stay under 4 kB

std::string cookieLibrary(const KindContext& context) {
    return fnd::joinPath(context.home, "Library");
}

webview::WebsiteDataStore& cookieStore(const KindContext& context) {
    static std::unique_ptr<webview::WebsiteDataStore> store;
    if (!store) {
        gtk::installWebKitEngine();
        store = std::make_unique<webview::WebsiteDataStore>(true, cookieLibrary(context));
    }
    return *store;
}

bool writeCookie(const KindContext& context, Version version) {
    webview::HTTPCookie cookie{.name = "crashSafeTest",
                               .value = versionText(version, kCookieSize),
                               .domain = "www.example.com",
                               .expiresDate = 4102444800.0}; // 2100
    bool done = false;
    cookieStore(context).httpCookieStore().setCookie(cookie, [&] { done = true; });
    return support::spinUntil([&] { return done; }, std::chrono::seconds(30));
}

std::optional<Version> readCookie(const KindContext& context) {
    std::optional<std::vector<webview::HTTPCookie>> cookies;
    cookieStore(context).httpCookieStore().getAllCookies(
        [&](std::vector<webview::HTTPCookie> all) { cookies = all; });
    if (!support::spinUntil([&] { return cookies.has_value(); }, std::chrono::seconds(30)))
        return std::nullopt;
    std::optional<Version> found;
    for (const auto& cookie : *cookies)
        if (cookie.name == "crashSafeTest") found = versionOf(cookie.value);
    return found;
}

std::string cookieFile(const KindContext& context) {
    return webview::WebsiteDataStore(true, cookieLibrary(context)).cookieFile();
}

// The database opens read-only and passes SQLite's own check.
bool cookieFileIntact(const KindContext& context) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(cookieFile(context).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    sqlite3_stmt* check = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
         sqlite3_step(check) == SQLITE_ROW &&
         std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    sqlite3_close(db);
    return ok;
}

// --- Screenshots ---------------------------------------------------------------------------

std::string shotPath(const KindContext& context) {
    return fnd::joinPath(context.home, "screenshot.png");
}

bool writeShot(const KindContext& context, Version version) {
    const std::string pixels = versionText(version, std::size_t(kShotSide) * kShotSide * 3);
    g_autoptr(GBytes) bytes = g_bytes_new(pixels.data(), pixels.size());
    g_autoptr(GdkTexture) texture =
        gdk_memory_texture_new(kShotSide, kShotSide, GDK_MEMORY_R8G8B8, bytes, std::size_t(kShotSide) * 3);
    return gtk::savePng(texture, shotPath(context)).ok();
}

// Decoded as a picture: every pixel must be there and be the version's.
std::optional<Version> readShot(const KindContext& context) {
    g_autoptr(GdkPixbuf) picture = gdk_pixbuf_new_from_file(shotPath(context).c_str(), nullptr);
    if (!picture || gdk_pixbuf_get_width(picture) != kShotSide ||
        gdk_pixbuf_get_height(picture) != kShotSide || gdk_pixbuf_get_n_channels(picture) != 3)
        return std::nullopt;
    const auto* data = gdk_pixbuf_read_pixels(picture);
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(picture));
    std::string pixels;
    for (int row = 0; row < kShotSide; ++row)
        pixels.append(reinterpret_cast<const char*>(data) + row * stride, std::size_t(kShotSide) * 3);
    return versionOf(pixels);
}

// --- Downloads (continued from the size on disk by a range request) --------------------------
// Each version is a file of its own, as each entry of the download list is. The writer pauses the
// download half way and asks for it again, as a user does, so that a later part is appended to
// what is on disk. Whole, for a download, means: the file holds the version's first bytes, none
// other, and a later download of the same file ends with all of it.

constexpr std::string_view kDownloadName = "crash-safe-";

std::string downloadName(Version version) {
    return std::string(kDownloadName) + std::to_string(version) + ".bin";
}

// Ranges answered as common servers do, a 416 naming the complete size included, with an ETag.
void downloadRoutes(httplib::Server& server, const std::string&) {
    server.Get(R"(/download/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        const std::string whole = versionText(versionIn(request), kDownloadSize);
        auto& asked = const_cast<httplib::Request&>(request).ranges; // answered here, not by the library
        const std::size_t from = asked.empty() ? 0 : static_cast<std::size_t>(asked[0].first);
        asked.clear();
        const std::string size = std::to_string(whole.size());
        // Each version its ETag: a download continues only the version it began.
        response.set_header("ETag", "\"v" + std::to_string(versionIn(request)) + "\"");
        if (from >= whole.size()) {
            response.status = 416;
            response.set_header("Content-Range", "bytes */" + size);
            return;
        }
        if (from > 0) {
            response.status = 206;
            response.set_header("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                     std::to_string(whole.size() - 1) + "/" + size);
        }
        response.set_content(whole.substr(from), kBinary);
    });
}

bool writeDownload(const KindContext& context, Version version) {
    const std::string url = context.server + "/download/" + std::to_string(version);
    std::optional<bool> done;
    bool paused = false;
    LCDownloadManager::Operation operation;
    auto onSuccess = [&](const LCDownloadManager::Operation&, const net::HttpResponse&) { done = true; };
    auto onFailure = [&](const LCDownloadManager::Operation&, const fnd::Error&) { done = false; };
    auto halfWay = [&](std::int64_t received, std::int64_t expected, double) {
        if (paused || received * 2 < expected) return;
        paused = true;
        LCDownloadManager::pauseWithOperation(operation);
    };
    operation = LCDownloadManager::downloadFileWithURLString(url, downloadName(version), halfWay, onSuccess,
                                                             onFailure);
    if (!support::spinUntil([&] { return paused || done.has_value(); }, std::chrono::seconds(30)))
        return false;
    if (!done) // paused: asked for again, it continues from what reached the file
        LCDownloadManager::downloadFileWithURLString(url, downloadName(version), nullptr, onSuccess,
                                                     onFailure);
    return support::spinUntil([&] { return done.has_value(); }, std::chrono::seconds(30)) && *done;
}

// The newest version's file: its whole content, or (`beginning`) its first bytes.
std::optional<Version> readDownload(bool beginning) {
    const std::filesystem::path folder = LCDownloadManager::downloadFolder();
    std::optional<Version> newest;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (!name.starts_with(kDownloadName) || !name.ends_with(".bin")) continue;
        name = name.substr(kDownloadName.size(), name.size() - kDownloadName.size() - 4);
        Version version = 0;
        auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), version);
        if (error == std::errc() && end == name.data() + name.size() && (!newest || version > *newest))
            newest = version;
    }
    if (!newest) return std::nullopt;
    auto bytes = fnd::readFile(fnd::joinPath(folder.string(), downloadName(*newest)));
    if (!bytes) return std::nullopt;
    if (!beginning) return versionOf(*bytes) == newest ? newest : std::nullopt;
    const std::string whole = versionText(*newest, kDownloadSize);
    const bool isBeginning = !bytes->empty() && bytes->size() < whole.size() && whole.starts_with(*bytes);
    return isBeginning ? newest : std::nullopt;
}

// --- Contacts file ------------------------------------------------------------------------------
// Every version adds one contact named by its version text; the newest contact tells the version.

constexpr std::size_t kContactNameSize = 4 * 1024;

std::string contactsPath(const KindContext&) {
    return fnd::joinPath(fnd::Paths::library(), "Contacts.vcf");
}

bool writeContact(const KindContext&, Version version) {
    return device::ContactStore::shared().add({versionText(version, kContactNameSize), "", {}, {}}).ok();
}

std::optional<Version> readContact(const KindContext&) {
    const auto contacts = device::ContactStore::shared().allContacts();
    if (contacts.empty()) return std::nullopt;
    return versionOf(contacts.back().givenName);
}

} // namespace

const std::vector<FileKind>& fileKinds() {
    static const std::vector<FileKind> kinds = {
        {.name = "user defaults", .write = writeDefaults, .read = readDefaults, .path = defaultsPath},
        {.name = "keychain file", .write = writeKeychain, .read = readKeychain, .path = keychainPath},
        {.name = "site style sheet",
         .write = [](const KindContext& c,
                     Version v) { return downloadSiteFile(c, v, GetCSSManager::cssPath()); },
         .read = [](const KindContext&) { return readSiteFile(true); },
         .path = [](const KindContext&) { return GetCSSManager::cssPath(); },
         .routes = siteRoutes},
        {.name = "site script",
         .write = [](const KindContext& c,
                     Version v) { return downloadSiteFile(c, v, GetCSSManager::jsPath()); },
         .read = [](const KindContext&) { return readSiteFile(false); },
         .path = [](const KindContext&) { return GetCSSManager::jsPath(); },
         .routes = siteRoutes},
        {.name = "ad-block list",
         .write = writeAdBlockList,
         .read = readAdBlockList,
         .path = [](const KindContext&) { return AdBlockList::listPath(); },
         .routes = adBlockRoutes},
        {.name = "cookies store",
         .kills = 30,
         .write = writeCookie,
         .read = readCookie,
         .knownLoss = "the engine's cookie store (libsoup) replaces a cookie by a DELETE and then an INSERT, "
                      "each committed on its own",
         .intact = cookieFileIntact,
         .path = cookieFile},
        {.name = "contacts file", .write = writeContact, .read = readContact, .path = contactsPath},
        {.name = "screenshot", .write = writeShot, .read = readShot, .path = shotPath},
        {.name = "download",
         .write = writeDownload,
         .read = [](const KindContext&) { return readDownload(false); },
         .path =
             [](const KindContext&) {
                 return fnd::joinPath(LCDownloadManager::downloadFolder(), std::string(kDownloadName));
             },
         .routes = downloadRoutes,
         .partial = [](const KindContext&) { return readDownload(true); }},
    };
    return kinds;
}

} // namespace portico::crashsafe
