// Base64 (the standard alphabet with "=" padding) in one place. Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace portico::fnd {

std::string base64Encode(std::string_view bytes);

// How base64Decode reads its input. White space (space, tab, line breaks, vertical tab, form feed)
// is skipped in every mode.
enum class Base64Input {
    // "=" padding may be left out; std::nullopt for any other character outside the alphabet,
    // padding that is not at the end, or a last group of one character.
    Standard,
    // As Standard, but a last group must be padded to four characters.
    PaddingRequired,
    // Every character outside the alphabet ("=" included) is skipped and nothing fails; an
    // incomplete last group gives the whole bytes it holds.
    IgnoreUnknown,
};

std::optional<std::string> base64Decode(std::string_view text, Base64Input input = Base64Input::Standard);

} // namespace portico::fnd
