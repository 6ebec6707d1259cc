// Routing of the web views' subresource requests through local resource replacement on WebKitGTK:
// the web process extension "portico-resource-extension" (built beside the program in the folder
// "web-extensions") rewrites matched GET requests to the local-resource scheme; this side loads it
// into the engine context of each web page container window and keeps it told of the routing switch,
// the customer's hosts and the replacement map.
//
// Threads: main thread only.
#pragma once

#include <string>

namespace portico::gtk {

// Installs the routing for every container window made from now on. Call once, after
// installWebKitEngine(); an empty folder means defaultWebExtensionsDirectory().
void installLocalResourceRouting(std::string extensionDirectory = {});

// "web-extensions" beside the running program, or one folder up (the tests' programs).
std::string defaultWebExtensionsDirectory();

} // namespace portico::gtk
