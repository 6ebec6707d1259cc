// The desktop's side of ui::Application: URLs are handed to the desktop's default handler of their
// scheme (GIO), and termination ends the program through a function the program gives. Main thread
// only.
#pragma once

#include "platform/ui/Application.h"

#include <functional>
#include <set>
#include <string>

namespace portico::gtk {

// Hands http and https addresses, and those of the other allowed schemes, to the desktop's default
// application for the scheme. Other schemes are refused without asking the desktop.
class DesktopUrlOpener : public ui::UrlOpener {
public:
    static std::set<std::string> defaultSchemes(); // http, https, mailto, tel, sms

    explicit DesktopUrlOpener(std::set<std::string> allowedSchemes = defaultSchemes());

    // True when the scheme is allowed and the desktop has a handler for it.
    bool canOpenURL(const std::string& url) override;
    void openURL(const std::string& url, std::function<void(bool)> done) override;

    // The lower-case scheme of an absolute URL, or the empty text.
    static std::string schemeOf(const std::string& url);

private:
    bool isAllowed(const std::string& url) const;
    std::set<std::string> m_allowedSchemes;
};

// Installs the URL opener and a terminator that calls quit(code) (the program ends its main loop).
void installDesktopServices(std::function<void(int)> quit);

} // namespace portico::gtk
