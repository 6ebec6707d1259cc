/*
 * Turns a code text into an action in one of two ways: the navigation bar parses a number and
 * indexes an array, while the other two entry points search their own row tables for the exact
 * text. So "6" is BackOrPop at the bar but WindowBack elsewhere, and "06" works at the bar yet
 * matches no row.
 */
#include "web/FunctionCodes.h"

#include <array>
#include <cctype>
#include <limits>
#include <optional>

namespace portico {

namespace {

using A = FunctionAction;

// The vocabulary by number, as the navigation bar performs it (10, 11 and 12 are handled before the
// bar's entry point, and do nothing there).
constexpr std::array<A, 17> kByNumber = {
    A::Share,
    A::Scan,
    A::About,
    A::CleanCache,
    A::OpenInBrowser,
    A::Forward,
    A::BackOrPop,
    A::Reload,
    A::ConfirmClose,
    A::SideMenu,
    A::None,
    A::None,
    A::None,
    A::RedPacket,
    A::GoBackHome,
    A::CloseWindow,
    A::CloseWindowReload,
};

struct Row {
    std::string_view code;
    A action;
};

constexpr std::array<Row, 13> kTabBar = {{
    {"0", A::Share},
    {"1", A::Scan},
    {"2", A::About},
    {"3", A::CleanCache},
    {"4", A::OpenInBrowser},
    {"5", A::Forward},
    {"6", A::WindowBack},
    {"7", A::Reload},
    {"8", A::ConfirmClose},
    {"9", A::SideMenu},
    {"10", A::LoadJumpUrl},
    {"13", A::RedPacket},
    {"other", A::LoadJumpUrl},
}};

constexpr std::array<Row, 5> kFunction = {{
    {"5", A::Forward},
    {"6", A::WindowBack},
    {"7", A::Reload},
    {"8", A::ConfirmClose},
    {"999", A::WatchReachability},
}};

template <std::size_t N> std::optional<A> find(const std::array<Row, N>& rows, std::string_view code) {
    for (const Row& row : rows)
        if (row.code == code) return row.action;
    return std::nullopt;
}

} // namespace

// Stops at the first character that is not a digit and keeps what it has: " 7x" gives 7, "-3"
// gives -3, "x" gives 0.
std::int64_t FunctionCodes::numberOf(std::string_view code) {
    std::size_t i = 0;
    while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i])))
        ++i;
    bool negative = false;
    if (i < code.size() && (code[i] == '+' || code[i] == '-')) negative = code[i++] == '-';
    std::int64_t value = 0;
    for (; i < code.size() && std::isdigit(static_cast<unsigned char>(code[i])); ++i) {
        // Tested before multiplying, so value * 10 plus a digit cannot overflow. A number too long
        // becomes 1000 or -1, both outside the 17-entry table, so actionFor answers None.
        if (value > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return negative ? -1 : 1000;
        value = value * 10 + (code[i] - '0');
    }
    return negative ? -value : value;
}

FunctionAction FunctionCodes::actionFor(FunctionEntry entry, std::string_view code) {
    switch (entry) {
    case FunctionEntry::NavBar: {
        const std::int64_t n = numberOf(code);
        // The position in kByNumber is the code itself, so entries must keep their places; "16" is
        // the last one in range.
        if (n < 0 || n >= static_cast<std::int64_t>(kByNumber.size())) return A::None;
        return kByNumber[static_cast<std::size_t>(n)];
    }
    case FunctionEntry::TabBar: {
        // Every code the tab bar's entry point does not list runs its rule for other codes.
        return find(kTabBar, code).value_or(A::TabRule);
    }
    case FunctionEntry::Function:
        return find(kFunction, code).value_or(A::None);
    }
    return A::None;
}

} // namespace portico
