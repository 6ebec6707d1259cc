// Services of the user's desktop session, on its message bus: keeping the screen from dimming and
// locking (org.freedesktop.ScreenSaver Inhibit/UnInhibit), and whether a notification server runs
// (a name owner of org.freedesktop.Notifications). Without a session bus: nothing is inhibited and
// there is no notification server.
//
// Threads: main queue only; answers arrive later on the main queue.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace portico::device {

class DesktopSession {
public:
    virtual ~DesktopSession() = default;

    static DesktopSession& shared();
    static std::unique_ptr<DesktopSession> install(std::unique_ptr<DesktopSession> session);

    // true: the screen stays on (an inhibition is held); false: it is released.
    virtual void setIdleInhibited(bool inhibited) = 0;
    virtual void hasNotificationServer(std::function<void(bool)> done) = 0;
};

// The session bus at `address` ("" for the user's own).
std::unique_ptr<DesktopSession> makeDesktopSession(const std::string& address = {});

} // namespace portico::device
