// The engine's own downloads. WebKit would save any download a page starts (a script-clicked
// `<a download>`, an attachment answer) into the user's download folder or home with a name the
// server chose, and would delete a file of that name it failed to replace. The application asks the
// engine for no download (its download features fetch through the HTTP client into their own
// folders), so every engine download of a session is cancelled before it has a destination, and
// logged with the scheme and host of its address.
//
// Threads: main thread only.
#pragma once

#include <webkit/webkit.h>

namespace portico::gtk {

// Cancels every download the session starts from now on; once per session, however often called.
void refuseEngineDownloads(WebKitNetworkSession* session);

} // namespace portico::gtk
