// The user's download folder (XDG "DOWNLOAD", else ~/Downloads), where the documents a page asks to
// download go. Created (0700) when missing.
//
// Threads: any.
#pragma once

#include <string>

namespace portico::device {

std::string downloadFolder();
// Tests: the folder to use ("" puts the desktop's back).
void setDownloadFolder(const std::string& folder);

} // namespace portico::device
