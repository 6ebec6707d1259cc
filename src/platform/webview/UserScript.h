// Scripts that a web view injects into every document it loads. Values only; any thread.
#pragma once

#include <string>

namespace portico::webview {

enum class UserScriptInjectionTime { AtDocumentStart, AtDocumentEnd };

// The script world a user script runs in. Page: the page's own world (shares globals with the page).
// Bridge: the private world of the application, where the script-message handlers live; it sees the
// page's document but none of the page's script globals, and page scripts cannot reach it.
enum class ContentWorld { Page, Bridge };

struct UserScript {
    std::string source;
    UserScriptInjectionTime injectionTime = UserScriptInjectionTime::AtDocumentStart;
    bool forMainFrameOnly = false;
    ContentWorld world = ContentWorld::Page;

    UserScript() = default;
    UserScript(std::string source, UserScriptInjectionTime time, bool mainFrameOnly,
               ContentWorld world = ContentWorld::Page)
        : source(std::move(source)), injectionTime(time), forMainFrameOnly(mainFrameOnly), world(world) {}
};

} // namespace portico::webview
