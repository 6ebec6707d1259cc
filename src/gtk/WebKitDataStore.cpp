/*
 * Gives a website data store its WebKitNetworkSession and carries out its cookie and data-removal
 * requests through that session's managers. The constructor decides between a session on disk and
 * an ephemeral one, and the later calls reach their manager through m_session. A request to the
 * engine puts its completion and a manager reference into a heap block that travels as user data,
 * and the finishing callback takes the block back into a unique_ptr. A failure is logged and the
 * completion still runs, so callers learn that the work ended, not whether it succeeded.
 */
#include "gtk/WebKitDataStore.h"

#include "gtk/Guarded.h"
#include "gtk/WebKitConversions.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/webview/WebsiteDataStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>

namespace portico::gtk {

using namespace portico::webview;

namespace {

constexpr const char* kArea = kWebKitLogArea;

// Makes the cookie file and its folder ahead of the engine. False means that a step failed, and
// the constructor then sets no persistent storage, which leaves cookies in memory.
bool prepareCookieFile(const std::string& file) {
    char* folder = g_path_get_dirname(file.c_str());
    const bool made = g_mkdir_with_parents(folder, 0700) == 0;
    g_free(folder);
    if (!made) return false;
    const int fd = ::open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The mode given to open counts only for a file it creates. One that already exists with 0644,
    // say, is brought to 0600 here.
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

} // namespace

WebKitDataStoreBackend::WebKitDataStoreBackend(WebsiteDataStore& store) {
    if (store.isPersistent()) {
        g_mkdir_with_parents(store.dataDirectory().c_str(), 0700);
        g_mkdir_with_parents(store.cacheDirectory().c_str(), 0700);
        m_session = GObjectRef<WebKitNetworkSession>::adopt(
            webkit_network_session_new(store.dataDirectory().c_str(), store.cacheDirectory().c_str()));
        if (prepareCookieFile(store.cookieFile()))
            webkit_cookie_manager_set_persistent_storage(cookieManager(), store.cookieFile().c_str(),
                                                         WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
        else
            log::warn(kArea, "cookies cannot be kept on disk; they last for this run only");
    } else {
        m_session = GObjectRef<WebKitNetworkSession>::adopt(webkit_network_session_new_ephemeral());
    }
}

void WebKitDataStoreBackend::getAllCookies(std::function<void(std::vector<HTTPCookie>)> completion) {
    struct Call {
        GObjectRef<WebKitCookieManager> manager;
        std::function<void(std::vector<HTTPCookie>)> completion;
    };
    // The block holds its own reference to the manager, which therefore outlives this backend if
    // the answer comes after the backend is gone.
    auto* call = new Call{GObjectRef<WebKitCookieManager>::retain(cookieManager()), std::move(completion)};
    webkit_cookie_manager_get_all_cookies(
        cookieManager(), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Frees the block when the callback ends, after the completion has run.
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            GError* error = nullptr;
            GList* list =
                webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
            std::vector<HTTPCookie> cookies;
            // A null list is an empty GList: the loop and the free below do nothing, and the
            // completion gets an empty vector.
            for (GList* item = list; item; item = item->next)
                cookies.push_back(cookieFrom(static_cast<SoupCookie*>(item->data)));
            g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
            if (error) {
                log::warn(kArea, std::string("reading cookies failed: ") + error->message);
                g_error_free(error);
            }
            guarded(kArea, "cookies", [&] { call->completion(std::move(cookies)); });
        },
        call);
}

void WebKitDataStoreBackend::setCookie(const HTTPCookie& cookie, std::function<void()> completion) {
    // A cookie that cannot be stored still gets its completion. It is queued and not called here,
    // so callers see it after setCookie has returned, as with a cookie that goes to the engine.
    if (cookie.name.empty() || cookie.domain.empty()) {
        log::warn(kArea, "a cookie without name or domain was not stored");
        fnd::Scheduler::main().async(std::move(completion));
        return;
    }
    SoupCookie* soup = soupCookieFrom(cookie);
    // The last field of Done tells doneCookie which finish function belongs to this operation:
    // true for adding, false for deleting.
    webkit_cookie_manager_add_cookie(
        cookieManager(), soup, nullptr, &WebKitDataStoreBackend::doneCookie,
        new Done{GObjectRef<WebKitCookieManager>::retain(cookieManager()), std::move(completion), true});
    // soupCookieFrom leaves the cookie to its caller and the add call does not take it over, so it
    // is freed here without waiting for doneCookie.
    soup_cookie_free(soup);
}

void WebKitDataStoreBackend::deleteCookie(const HTTPCookie& cookie, std::function<void()> completion) {
    if (cookie.name.empty() || cookie.domain.empty()) {
        fnd::Scheduler::main().async(std::move(completion));
        return;
    }
    SoupCookie* soup = soupCookieFrom(cookie);
    webkit_cookie_manager_delete_cookie(
        cookieManager(), soup, nullptr, &WebKitDataStoreBackend::doneCookie,
        new Done{GObjectRef<WebKitCookieManager>::retain(cookieManager()), std::move(completion), false});
    soup_cookie_free(soup);
}

void WebKitDataStoreBackend::removeAllData(std::function<void()> completion) {
    clear(WEBKIT_WEBSITE_DATA_ALL, std::move(completion));
}

void WebKitDataStoreBackend::removeCachedData(std::function<void()> completion) {
    // Takes the cookie bit out of the mask of all types, so everything else the engine stores goes
    // and the cookies stay.
    clear(static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_ALL & ~WEBKIT_WEBSITE_DATA_COOKIES),
          std::move(completion));
}

void WebKitDataStoreBackend::clear(WebKitWebsiteDataTypes types, std::function<void()> completion) {
    struct Call {
        GObjectRef<WebKitWebsiteDataManager> manager;
        std::function<void()> completion;
    };
    WebKitWebsiteDataManager* manager = webkit_network_session_get_website_data_manager(m_session.get());
    auto* call = new Call{GObjectRef<WebKitWebsiteDataManager>::retain(manager), std::move(completion)};
    // A timespan of 0 means data of any age, not only what changed lately.
    webkit_website_data_manager_clear(
        manager, types, 0, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            GError* error = nullptr;
            if (!webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                                          &error)) {
                log::warn(kArea,
                          std::string("removing website data failed: ") + (error ? error->message : ""));
                g_clear_error(&error);
            }
            guarded(kArea, "website data", [&] { call->completion(); });
        },
        call);
}

// Ends both adding and deleting. An asynchronous operation has to be finished with its own
// function, hence the choice by done->adding.
void WebKitDataStoreBackend::doneCookie(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Done> done(static_cast<Done*>(data));
    GError* error = nullptr;
    const bool ok =
        done->adding
            ? webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, &error)
            : webkit_cookie_manager_delete_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
    if (!ok) {
        log::warn(kArea, std::string("changing a cookie failed: ") + (error ? error->message : ""));
        g_clear_error(&error);
    }
    guarded(kArea, "cookie", [&] { done->completion(); });
}

WebKitCookieManager* WebKitDataStoreBackend::cookieManager() const {
    return webkit_network_session_get_cookie_manager(m_session.get());
}

} // namespace portico::gtk
