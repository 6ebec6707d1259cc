// Custom URL schemes on WebKitGTK: each request becomes a webview::URLSchemeTask handed to the scheme
// handler of the web view that asked; the task's answer (or its failure, or its end unanswered) goes
// back to the engine. Main thread only.
#pragma once

#include "gtk/GObjectRef.h"
#include "platform/webview/ProcessPool.h"

#include <webkit/webkit.h>

#include <set>
#include <string>

namespace portico::gtk {

// One WebKitWebContext per process pool, with the schemes already registered on it.
struct PoolData : webview::ProcessPool::EngineData {
    GObjectRef<WebKitWebContext> context;
    std::set<std::string> schemes;
};

// The WebKitURISchemeRequestCallback of every registered scheme.
void onSchemeRequest(WebKitURISchemeRequest* request, gpointer);

} // namespace portico::gtk
