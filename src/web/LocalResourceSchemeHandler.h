// Serves the files of the bundle folder "LocalResource" to web views under the local-resource scheme
// ("portico-resource://bundle/<path>"). A path that leads outside the folder, or a file that cannot
// be read, fails the load; it is never reported as a finished load.
//
// Threads: main queue (the file is read on a worker).
#pragma once

#include "platform/webview/URLSchemeHandler.h"

namespace portico {

class LocalResourceSchemeHandler : public webview::URLSchemeHandler {
public:
    void startURLSchemeTask(webview::WebView& webView, std::shared_ptr<webview::URLSchemeTask> task) override;
};

} // namespace portico
