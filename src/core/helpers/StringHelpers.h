// Text helpers of the system (its string category): address coding, MD5, trimming and the
// small text files in the Documents folder. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace portico {

// Percent-encodes (UTF-8, upper-case hex) every character outside the URL-query allowed set:
// letters, digits and -._~!$&'()*+,;=:@/?
std::string URLEncodedString(std::string_view text);
// Removes percent encoding; nothing when an escape is invalid or the result is not UTF-8.
std::optional<std::string> URLDecodedString(std::string_view text);
// MD5 of the bytes as 32 lower-case hexadecimal digits.
std::string md5String(std::string_view text);
// The text without blanks and line breaks (space, tab, CR, LF, vertical tab, form feed) at either end.
std::string trimBlanksAndLineBreaks(std::string_view text);
// A text of the settings that replaces a fixed alert or button text: trimmed of blanks and line
// breaks, the fallback when missing or empty.
std::string settingTextOr(std::string_view key, std::string_view fallback);

// The text file `name` in the Documents folder. Callers pass names such as
// "/easylistchina+easylist.txt"; the name is reduced to its base name, so a file never lands
// outside the folder (a name that has none writes nothing). Writes are atomic; errors are ignored.
void writeString(std::string_view text, std::string_view name);
// The file's text; nothing when it is missing or not UTF-8.
std::optional<std::string> readStringFromFile(std::string_view name);

} // namespace portico
