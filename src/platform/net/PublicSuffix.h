// The public suffix list (libpsl, with the data of the "publicsuffix" package): names under which
// anyone may register a domain ("com", "co.uk", "github.io"), for which no cookie may be set. Any
// thread.
#pragma once

#include <string_view>

namespace portico::net {

// True when the lower-case ASCII name is on the list (private suffixes included; a name of a
// top-level domain the list does not know is not one).
bool isPublicSuffix(std::string_view domain);

} // namespace portico::net
