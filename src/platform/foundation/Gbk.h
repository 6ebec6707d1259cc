// GB 18030 (a superset of GBK and GB 2312) to UTF-8, for pages and servers that answer in it.
// Pure function; any thread.
#pragma once

#include "platform/foundation/Result.h"

#include <string>
#include <string_view>

namespace portico::fnd::gbk {

// An error (domain "gbk") for bytes that are not GB 18030.
Result<std::string> decodeGb18030(std::string_view bytes);

} // namespace portico::fnd::gbk
