/*
 * Holds one shared board and stores each copied text before the writer runs, so string() is
 * already current.
 */
#include "platform/ui/Pasteboard.h"

namespace portico::ui {

Pasteboard& Pasteboard::generalPasteboard() {
    static Pasteboard board;
    return board;
}

void Pasteboard::setString(const std::string& text) {
    m_string = text;
    if (m_writer) m_writer(text);
}

void Pasteboard::resetForTesting() {
    generalPasteboard() = Pasteboard{};
}

} // namespace portico::ui
