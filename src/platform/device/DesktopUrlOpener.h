// The application's URL opener on the desktop: an address whose scheme is allowed is handed to the
// installed launcher (the desktop's default handler of its scheme); any other is refused without
// asking the desktop. Main queue only; answers come on the main queue.
#pragma once

#include "platform/ui/Application.h"

#include <functional>
#include <set>
#include <string>

namespace portico::device {

class DesktopUrlOpener : public ui::UrlOpener {
public:
    static std::set<std::string> defaultSchemes(); // http, https, mailto, tel, sms

    explicit DesktopUrlOpener(std::set<std::string> allowedSchemes = defaultSchemes());

    // True when the scheme is allowed and the desktop has a handler for it.
    bool canOpenURL(const std::string& url) override;
    // Launches on a worker, so a slow desktop never holds the main loop.
    void openURL(const std::string& url, std::function<void(bool)> done) override;

private:
    // The address's lower-case scheme when it is allowed; the empty text otherwise.
    std::string allowedScheme(const std::string& url) const;

    std::set<std::string> m_allowedSchemes;
};

} // namespace portico::device
