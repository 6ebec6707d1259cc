// International host names in their ASCII (punycode) form. Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace portico::fnd::idna {

// "例子.测试" → "xn--fsqu00a.xn--0zwm56d", as browsers map host names (UTS #46, non-transitional;
// hyphen and length rules not enforced); ASCII hosts come back lower-cased; std::nullopt for a
// name that cannot be a host (not UTF-8, disallowed characters, a broken "xn--" label).
std::optional<std::string> toAscii(std::string_view host);

} // namespace portico::fnd::idna
