// The general pasteboard: the text the application copied. The window host mirrors every change to
// the desktop's clipboard (setSystemWriter). Main queue only.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace portico::ui {

class Pasteboard {
public:
    static Pasteboard& generalPasteboard();

    void setString(const std::string& text);
    // The text copied last in this run, if any.
    const std::optional<std::string>& string() const { return m_string; }

    // Receives each copied text (the host's clipboard); empty: none.
    void setSystemWriter(std::function<void(const std::string&)> writer) { m_writer = std::move(writer); }

    // Forgets the text and the writer (tests).
    static void resetForTesting();

private:
    std::optional<std::string> m_string;
    std::function<void(const std::string&)> m_writer;
};

} // namespace portico::ui
