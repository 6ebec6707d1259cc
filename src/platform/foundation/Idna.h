// International host names in their ASCII (punycode) form. Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace portico::fnd::idna {

// "例子.测试" → "xn--fsqu00a.xn--0zwm56d"; ASCII hosts come back lower-cased; std::nullopt for a
// name that cannot be a host.
std::optional<std::string> toAscii(std::string_view host);

// The URL text with only its host replaced by the ASCII form; everything else stays as written.
// A text without an authority, or whose host cannot be converted, comes back unchanged.
std::string encodeUrlHost(std::string_view url);

} // namespace portico::fnd::idna
