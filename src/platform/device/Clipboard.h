// The device clipboard ("general pasteboard"): one text that other programs can paste.
//
// Clipboard::shared() is the installed clipboard: the desktop's (installed by the window host's
// program), or, until one is installed, a clipboard that lives in this process only (what tests
// read). Main queue only (the desktop's clipboard belongs to the display's thread).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace portico::device {

class Clipboard {
public:
    virtual ~Clipboard() = default;

    static Clipboard& shared();
    // Replaces the installed clipboard; returns the previous one (nullptr for the built-in one).
    static std::unique_ptr<Clipboard> install(std::unique_ptr<Clipboard> clipboard);

    virtual void setString(const std::string& text) = 0;
    // The clipboard's text, or nothing when it holds none; done runs on the main queue.
    virtual void readString(std::function<void(std::optional<std::string>)> done) = 0;
};

// A clipboard that lives in this process only.
class MemoryClipboard : public Clipboard {
public:
    void setString(const std::string& text) override { m_text = text; }
    void readString(std::function<void(std::optional<std::string>)> done) override;
    const std::optional<std::string>& text() const { return m_text; }

private:
    std::optional<std::string> m_text;
};

} // namespace portico::device
