// Where web views keep cookies and other website data. The default store is persistent: cookies in
// "<library>/Cookies/Cookies.sqlite" (mode 0600) and the other data under "<library>/WebKit", where
// <library> is the folder given by setDefaultLibraryDirectory, or else the app home's Library
// (fnd::Paths::library()) when the store is first used.
// Main queue only; every completion runs on the main queue.
#pragma once

#include "platform/webview/HTTPCookie.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace portico::webview {

class DataStoreBackend;
class WebsiteDataStore;

class HTTPCookieStore {
public:
    explicit HTTPCookieStore(WebsiteDataStore& store) : m_store(store) {}

    void getAllCookies(std::function<void(std::vector<HTTPCookie>)> completionHandler);
    void setCookie(const HTTPCookie& cookie, std::function<void()> completionHandler = {});
    void deleteCookie(const HTTPCookie& cookie, std::function<void()> completionHandler = {});

private:
    WebsiteDataStore& m_store;
};

class WebsiteDataStore {
public:
    // The persistent store under the default library folder (ephemeral when none was set).
    static std::shared_ptr<WebsiteDataStore> defaultDataStore();
    // A store that keeps nothing on disk.
    static std::shared_ptr<WebsiteDataStore> nonPersistentDataStore();
    // Where the default store keeps its files; call before the first web view is made.
    static void setDefaultLibraryDirectory(std::string libraryDirectory);

    WebsiteDataStore(bool persistent, std::string libraryDirectory);
    ~WebsiteDataStore();
    WebsiteDataStore(const WebsiteDataStore&) = delete;
    WebsiteDataStore& operator=(const WebsiteDataStore&) = delete;

    bool isPersistent() const { return m_persistent; }
    const std::string& libraryDirectory() const { return m_libraryDirectory; }
    std::string cookieFile() const;     // empty for a store that keeps nothing on disk
    std::string dataDirectory() const;  // empty for a store that keeps nothing on disk
    std::string cacheDirectory() const; // empty for a store that keeps nothing on disk

    HTTPCookieStore& httpCookieStore() { return m_cookieStore; }
    // Removes every kind of website data of every site (cookies, caches, storage).
    void removeAllData(std::function<void()> completionHandler = {});
    // Removes every kind of website data except cookies: what cleaning the cache means, the user
    // staying signed in. The engine does it, so its folders never vanish under it.
    void removeCachedData(std::function<void()> completionHandler = {});

    // The engine's side of this store, made by the engine factory on first use.
    DataStoreBackend& backend();

private:
    bool m_persistent;
    std::string m_libraryDirectory;
    HTTPCookieStore m_cookieStore;
    std::unique_ptr<DataStoreBackend> m_backend;
};

namespace testing {
// Forgets the default data store and its folder.
void resetDefaultDataStore();
} // namespace testing

} // namespace portico::webview
