// Base64 (the standard alphabet with "=" padding) in one place. Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace portico::fnd {

std::string base64Encode(std::string_view bytes);
// Accepts padded or unpadded input and ignores blanks and line breaks; std::nullopt for any other
// character outside the alphabet or padding that is not at the end.
std::optional<std::string> base64Decode(std::string_view text);

} // namespace portico::fnd
