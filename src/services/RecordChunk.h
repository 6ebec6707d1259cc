// The text a page receives for one chunk of recorded sound: the PCM bytes in Base64 with a line break
// (CR LF) after every 64 characters, and that text in Base64 again, without line breaks. A page decodes
// Base64 twice (skipping the inner line breaks) to get the bytes back.
//
// Threads: any (pure; it runs on the capture's streaming thread).
#pragma once

#include <string>
#include <string_view>

namespace portico {

std::string recordChunkText(std::string_view pcm);

} // namespace portico
