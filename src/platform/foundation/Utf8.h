// UTF-8 checking. Any thread.
#pragma once

#include <string_view>

namespace portico::fnd {

// Well-formed UTF-8: no cut or overlong sequences, no surrogates, nothing above U+10FFFF.
bool isValidUTF8(std::string_view bytes);

} // namespace portico::fnd
