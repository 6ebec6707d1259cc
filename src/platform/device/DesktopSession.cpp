/*
 * Holds at most one screen saver inhibition and asks the bus whether a notification server is
 * there. setIdleInhibited only records a wish; settle() compares it with the cookie held and sends
 * the one call that closes the gap, and each answered call leads back to settle() until the two
 * agree. The state is shared between the session and its pending replies, which is why the
 * destructor has to mark it as finished. All of it relies on running on one thread, as there is no
 * lock.
 */
#include "platform/device/DesktopSession.h"

#include "platform/device/DBusCall.h"
#include "platform/foundation/Installed.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"

#include <optional>

namespace portico::device {

namespace {

constexpr const char* kScreenSaver = "org.freedesktop.ScreenSaver";
constexpr const char* kScreenSaverPath = "/org/freedesktop/ScreenSaver";
constexpr const char* kNotifications = "org.freedesktop.Notifications";

// Replies hold the session's state, so a reply after the session went is harmless.
struct SessionState {
    GDBusConnection* bus = nullptr;
    bool wantInhibit = false;
    std::optional<guint32> cookie; // the inhibition held
    bool inFlight = false;         // an Inhibit or UnInhibit call is on its way
};

// Declared ahead because the replies of inhibit() and unInhibit() call it, and it calls them.
void settle(const std::shared_ptr<SessionState>& state);

void inhibit(const std::shared_ptr<SessionState>& state) {
    state->inFlight = true;
    dbus::call(state->bus, kScreenSaver, kScreenSaverPath, kScreenSaver, "Inhibit",
               g_variant_new("(ss)", "portico", "a page keeps the screen on"), G_VARIANT_TYPE("(u)"),
               [state](GVariant* reply, const std::string& error) {
                   // Cleared before settle(), which does nothing while a call is marked as on its
                   // way.
                   state->inFlight = false;
                   if (!reply) {
                       // No screen saver: nothing to hold or release.
                       log::info("session", "the screen saver keeps its timer: " + error);
                       // Does not settle: the wish is still set and no cookie is held, so settling
                       // would send the failed call again at once, over and over. The next
                       // setIdleInhibited(true) tries again.
                       return;
                   }
                   guint32 cookie = 0;
                   g_variant_get(reply, "(u)", &cookie);
                   state->cookie = cookie;
                   // The wish may have changed in the meantime. With true and then false set
                   // before the reply, the second settle() returned early; this one finds a cookie
                   // nobody wants and releases it.
                   settle(state);
               });
}

void unInhibit(const std::shared_ptr<SessionState>& state) {
    // Needs a held cookie, which settle() and the destructor check. It is dropped before the call
    // goes out, so the same inhibition is not released twice.
    const guint32 cookie = *state->cookie;
    state->cookie.reset();
    state->inFlight = true;
    dbus::call(state->bus, kScreenSaver, kScreenSaverPath, kScreenSaver, "UnInhibit",
               g_variant_new("(u)", cookie), nullptr, [state](GVariant*, const std::string&) {
                   state->inFlight = false;
                   settle(state);
               });
}

// Brings the held inhibition in line with the wish, one call at a time.
void settle(const std::shared_ptr<SessionState>& state) {
    if (!state->bus || state->inFlight) return;
    if (state->wantInhibit && !state->cookie)
        inhibit(state);
    else if (!state->wantInhibit && state->cookie)
        unInhibit(state);
}

class BusDesktopSession : public DesktopSession {
public:
    explicit BusDesktopSession(const std::string& address) : m_state(std::make_shared<SessionState>()) {
        m_state->bus = dbus::connect(G_BUS_TYPE_SESSION, address, "session");
    }

    ~BusDesktopSession() override {
        m_state->wantInhibit = false;
        // Sent while the session still has its bus reference; the reply finds the state through
        // its own shared pointer.
        if (m_state->bus && m_state->cookie && !m_state->inFlight) unInhibit(m_state);
        if (m_state->bus) g_object_unref(m_state->bus);
        // A late reply still calls settle(), which stops at the null bus instead of using a
        // connection this session has given up.
        m_state->bus = nullptr;
    }

    void setIdleInhibited(bool inhibited) override {
        m_state->wantInhibit = inhibited;
        settle(m_state);
    }

    void hasNotificationServer(std::function<void(bool)> done) override {
        if (!m_state->bus) {
            // Queued, not called directly, so that done runs after this method has returned, as it
            // does when the bus is asked. It must be callable on both paths.
            fnd::Scheduler::main().async([done = std::move(done)] { done(false); });
            return;
        }
        dbus::call(m_state->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                   "NameHasOwner", g_variant_new("(s)", kNotifications), G_VARIANT_TYPE("(b)"),
                   [done = std::move(done)](GVariant* reply, const std::string&) {
                       gboolean owned = FALSE;
                       // A failed call leaves owned at FALSE, so an unanswered question counts as
                       // no server.
                       if (reply) g_variant_get(reply, "(b)", &owned);
                       done(owned != FALSE);
                   });
    }

private:
    std::shared_ptr<SessionState> m_state;
};

fnd::Installed<DesktopSession>& slot() {
    // Never destroyed: screens that go at exit still reach it.
    static auto* installed = new fnd::Installed<DesktopSession>([] { return makeDesktopSession(); });
    return *installed;
}

} // namespace

DesktopSession& DesktopSession::shared() {
    return slot().get();
}

std::unique_ptr<DesktopSession> DesktopSession::install(std::unique_ptr<DesktopSession> session) {
    return slot().install(std::move(session));
}

std::unique_ptr<DesktopSession> makeDesktopSession(const std::string& address) {
    return std::make_unique<BusDesktopSession>(address);
}

} // namespace portico::device
