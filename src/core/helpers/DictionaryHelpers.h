// Dictionary helpers of the system (its dictionary category): null-safe reading of answers from
// servers and pages, and dictionaries kept as property-list files in the Documents folder.
// Any thread.
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace portico {

// The kinds of value objectForKey_qzm can ask for. Number also takes booleans, as the phone
// platform's number class holds both.
enum class ValueClass { String, Number, Array, Dictionary };

// A new dictionary with the same keys where every null value became ""; one level only (nulls in
// nested dictionaries and lists stay). A value that is not a dictionary gives an empty dictionary.
fnd::Value deleteNull(const fnd::Value& dict);
// The value for key when it is of the class asked for, else null; asking for Array with a value of
// another kind gives a one-element list holding it.
fnd::Value objectForKey_qzm(const fnd::Value& dict, std::string_view key, ValueClass valueClass);
// The value for key when it is a non-empty text, else "".
std::string stringForKey_qzm(const fnd::Value& dict, std::string_view key);

// Whether a server's answer reports success: a dictionary whose "code" is the text "200" or the
// number 200.
bool answerSucceeded(const std::optional<fnd::Value>& answer);

// Writes the dictionary as a property list, atomically, to Documents/<base name of name>. A
// dictionary holding nulls (which a property list cannot hold) is not written, silently.
void writeDic(const fnd::Value& dict, std::string_view name);
// The dictionary in Documents/<base name of name>; null when missing or unreadable.
fnd::Value readDicFromFile(std::string_view name);

} // namespace portico
