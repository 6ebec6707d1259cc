/*
 * Hands out the shared default data store and separate in-memory ones, derives their disk paths,
 * and passes cookie and removal requests to an engine backend. The default store is made on first
 * request from the folder set by then, so that folder should be set at start-up. Cookie calls go
 * through the owning store's backend, which is likewise created on first use.
 */
#include "platform/webview/WebsiteDataStore.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/webview/Engine.h"

namespace portico::webview {

namespace {

struct Defaults {
    std::shared_ptr<WebsiteDataStore> store;
    std::string libraryDirectory;
};

// A function-local static is built at the first call, so it does not depend on initialisation
// order between source files.
Defaults& defaults() {
    static Defaults d;
    return d;
}

} // namespace

// An empty completion is replaced by a no-op, so the backend can call what it gets without testing
// it; the other calls here do the same.
void HTTPCookieStore::getAllCookies(std::function<void(std::vector<HTTPCookie>)> completionHandler) {
    m_store.backend().getAllCookies(completionHandler ? std::move(completionHandler)
                                                      : [](std::vector<HTTPCookie>) {});
}

void HTTPCookieStore::setCookie(const HTTPCookie& cookie, std::function<void()> completionHandler) {
    m_store.backend().setCookie(
        cookie, completionHandler ? std::move(completionHandler) : [] {});
}

void HTTPCookieStore::deleteCookie(const HTTPCookie& cookie, std::function<void()> completionHandler) {
    m_store.backend().deleteCookie(
        cookie, completionHandler ? std::move(completionHandler) : [] {});
}

std::shared_ptr<WebsiteDataStore> WebsiteDataStore::defaultDataStore() {
    auto& d = defaults();
    if (!d.store) {
        // Without a folder set at start-up, the app home's Library.
        std::string library = d.libraryDirectory.empty() ? fnd::Paths::library() : d.libraryDirectory;
        if (library.empty())
            log::warn("webview",
                      "no library folder for the default website data store; it keeps nothing on disk");
        d.store = std::make_shared<WebsiteDataStore>(!library.empty(), library);
    }
    return d.store;
}

std::shared_ptr<WebsiteDataStore> WebsiteDataStore::nonPersistentDataStore() {
    return std::make_shared<WebsiteDataStore>(false, std::string());
}

void WebsiteDataStore::setDefaultLibraryDirectory(std::string libraryDirectory) {
    auto& d = defaults();
    if (d.store && d.libraryDirectory != libraryDirectory)
        log::warn("webview",
                  "the default website data store exists already; the new folder applies after reset");
    d.libraryDirectory = std::move(libraryDirectory);
}

// A store asked to persist without a folder becomes non-persistent. The test reads the parameter
// that m_libraryDirectory moves from, so m_persistent must stay declared before it in the class.
WebsiteDataStore::WebsiteDataStore(bool persistent, std::string libraryDirectory)
    : m_persistent(persistent && !libraryDirectory.empty()), m_libraryDirectory(std::move(libraryDirectory)),
      m_cookieStore(*this) {}

WebsiteDataStore::~WebsiteDataStore() = default;

// Empty when nothing is kept on disk. With the folder "/a/Library" it gives
// "/a/Library/Cookies/Cookies.sqlite".
std::string WebsiteDataStore::cookieFile() const {
    return m_persistent ? m_libraryDirectory + "/Cookies/Cookies.sqlite" : std::string();
}

std::string WebsiteDataStore::dataDirectory() const {
    return m_persistent ? m_libraryDirectory + "/WebKit" : std::string();
}

std::string WebsiteDataStore::cacheDirectory() const {
    return m_persistent ? m_libraryDirectory + "/Caches/WebKit" : std::string();
}

void WebsiteDataStore::removeAllData(std::function<void()> completionHandler) {
    backend().removeAllData(completionHandler ? std::move(completionHandler) : [] {});
}

void WebsiteDataStore::removeCachedData(std::function<void()> completionHandler) {
    backend().removeCachedData(completionHandler ? std::move(completionHandler) : [] {});
}

DataStoreBackend& WebsiteDataStore::backend() {
    // The factory is asked once per store; later calls reuse that backend.
    if (!m_backend) m_backend = Engine::factory().createDataStoreBackend(*this);
    return *m_backend;
}

namespace testing {
// Code still holding the old store keeps it alive; the next defaultDataStore() call makes a new
// one.
void resetDefaultDataStore() {
    defaults().store.reset();
    defaults().libraryDirectory.clear();
}
} // namespace testing

} // namespace portico::webview
