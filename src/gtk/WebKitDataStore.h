// A WebsiteDataStore on WebKitGTK: one WebKitNetworkSession. A persistent store keeps its data and
// cache in the store's folders (made 0700) and its cookies in SQLite (file mode 0600); any other store
// is ephemeral. Completions run on the main queue. Main thread only.
#pragma once

#include "gtk/GObjectRef.h"
#include "platform/webview/Engine.h"

#include <webkit/webkit.h>

#include <functional>
#include <vector>

namespace portico::gtk {

class WebKitDataStoreBackend : public webview::DataStoreBackend {
public:
    explicit WebKitDataStoreBackend(webview::WebsiteDataStore& store);

    const GObjectRef<WebKitNetworkSession>& session() const { return m_session; }

    void getAllCookies(std::function<void(std::vector<webview::HTTPCookie>)> completion) override;
    void setCookie(const webview::HTTPCookie& cookie, std::function<void()> completion) override;
    void deleteCookie(const webview::HTTPCookie& cookie, std::function<void()> completion) override;
    void removeAllData(std::function<void()> completion) override;
    void removeCachedData(std::function<void()> completion) override;

private:
    struct Done {
        GObjectRef<WebKitCookieManager> manager;
        std::function<void()> completion;
        bool adding;
    };
    static void doneCookie(GObject* source, GAsyncResult* result, gpointer data);
    void clear(WebKitWebsiteDataTypes types, std::function<void()> completion);
    WebKitCookieManager* cookieManager() const;

    GObjectRef<WebKitNetworkSession> m_session;
};

} // namespace portico::gtk
