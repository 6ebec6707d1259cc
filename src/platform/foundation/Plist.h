// Property lists (XML and binary) to and from Value. Pure functions; any thread.
//
// Mapping: dict ↔ object, array ↔ array, string ↔ string, integer ↔ integer (number_integer; an
// unsigned value above the signed range is read as the signed value it encodes), real ↔ float
// (NaN and the infinities too), bool ↔ boolean. Read only: date → its ISO-8601 text
// ("2020-01-02T03:04:05Z"), data → its Base64 text, uid → integer. Written: null → empty string (a
// plist has no null).
// A list whose texts or keys are not UTF-8 (or hold a NUL) is refused as a whole.
#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <string>
#include <string_view>

namespace portico::fnd::plist {

// Detects the format (binary "bplist00" or XML, a leading UTF-8 byte order mark allowed).
Result<Value> parse(std::string_view bytes);
Result<Value> parseFile(const std::string& path);

std::string toXml(const Value& value);
std::string toBinary(const Value& value);

// Atomic write of the XML form.
Status writeXmlFile(const std::string& path, const Value& value, unsigned mode = 0600);

} // namespace portico::fnd::plist
