// The fingerprint and backlight backends against fprintd and logind played by a small service on a
// private message bus (its own dbus-daemon), with a temporary sysfs backlight folder.
#include "helpers/TempFolder.h"
#include "helpers/TestDaemon.h"
#include "platform/device/Backlight.h"
#include "platform/device/Biometrics.h"
#include "platform/foundation/Files.h"
#include "support/MainLoop.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace portico {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Each test writes a Script, starts PlayedServices with it and points a backend at the address of
// that private bus. The services run on their own thread with their own main loop, while the
// backend's answers are awaited on the test's thread. The script is fixed before the thread
// starts; the list of calls is shared and kept under a lock, and the tests read it to see what the
// backend asked for. For the backlight, the played logind writes the same folder the backend is
// given.
constexpr const char* kIntrospection = R"(<node>
<interface name='net.reactivated.Fprint.Manager'>
  <method name='GetDefaultDevice'><arg type='o' direction='out'/></method>
</interface>
<interface name='net.reactivated.Fprint.Device'>
  <method name='ListEnrolledFingers'><arg type='s' direction='in'/><arg type='as' direction='out'/></method>
  <method name='Claim'><arg type='s' direction='in'/></method>
  <method name='Release'/>
  <method name='VerifyStart'><arg type='s' direction='in'/></method>
  <method name='VerifyStop'/>
  <signal name='VerifyStatus'><arg type='s'/><arg type='b'/></signal>
</interface>
<interface name='org.freedesktop.login1.Session'>
  <method name='SetBrightness'><arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='u' direction='in'/></method>
</interface>
</node>)";

constexpr const char* kDevicePath = "/net/reactivated/Fprint/Device/0";

// What the played services do; read on the service's own thread after start().
struct Script {
    // The tests fill this struct by position, so the order of the fields is part of its use:
    // {true, {}, {}, false, sysfs} sets the reader first and the folder last.
    bool reader = true;
    std::vector<std::string> fingers = {"right-index-finger"};
    // The flag tells whether the verification is over: a retry carries false and the reader goes
    // on, a match or no-match carries true. An empty list leaves the caller waiting after
    // VerifyStart.
    std::vector<std::pair<std::string, bool>> statuses; // VerifyStatus signals after VerifyStart
    bool refuseBrightness = false;
    std::string sysfs; // the backlight class folder
};

// A private dbus-daemon and, on a thread of its own, fprintd's and logind's methods on it.
class PlayedServices {
public:
    // The thread starts in the body, when all members are built, because serve() uses them at
    // once. Without a daemon no thread starts and ready() stays false; otherwise the constructor
    // waits up to 5 s, so callers check ready() before they rely on the services.
    explicit PlayedServices(Script script) : m_script(std::move(script)) {
        if (m_daemon.address().empty()) return;
        m_thread = std::thread([this] { serve(); });
        support::spinUntil([this] { return m_ready.load(); }, 5s);
    }

    // Quitting the loop lets serve() return, and the join keeps the members alive until the thread
    // has finished with them. The daemon is a member too, so the bus goes down only after that.
    ~PlayedServices() {
        if (m_loop) g_main_loop_quit(m_loop);
        if (m_thread.joinable()) m_thread.join();
    }

    const std::string& address() const { return m_daemon.address(); }
    bool ready() const { return m_ready; }
    std::vector<std::string> calls() const {
        // The service's thread may be adding a call at this moment, so the caller gets a copy
        // taken under the lock.
        std::lock_guard lock(m_lock);
        return m_calls;
    }

private:
    void serve() {
        GMainContext* context = g_main_context_new();
        // GDBus delivers method calls to the context that is the thread's default when an object
        // is registered. Pushed any later, the calls would go to the main context and run on the
        // test's thread.
        g_main_context_push_thread_default(context);
        m_loop = g_main_loop_new(context, FALSE);
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            m_daemon.address().c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        // The objects below pick their interface by its place in the XML: 0 is the manager, 1 the
        // device, 2 the session. Reordering the XML means changing these indexes.
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        // Only the method slot is filled; the property slots stay null because these interfaces
        // declare no properties.
        static const GDBusInterfaceVTable vtable = {&PlayedServices::method, nullptr, nullptr, {}};
        if (bus && node) {
            g_dbus_connection_register_object(bus, "/net/reactivated/Fprint/Manager", node->interfaces[0],
                                              &vtable, this, nullptr, nullptr);
            g_dbus_connection_register_object(bus, kDevicePath, node->interfaces[1], &vtable, this, nullptr,
                                              nullptr);
            g_dbus_connection_register_object(bus, "/org/freedesktop/login1/session/auto",
                                              node->interfaces[2], &vtable, this, nullptr, nullptr);
            // The names are requested after the objects are registered, so a client that finds a
            // name on the bus also finds the objects behind it.
            for (const char* name : {"net.reactivated.Fprint", "org.freedesktop.login1"}) {
                GVariant* reply = g_dbus_connection_call_sync(
                    bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "RequestName", g_variant_new("(su)", name, 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                    nullptr, nullptr);
                if (reply) g_variant_unref(reply);
            }
            m_bus = bus;
            // Set last, once the objects and names have been dealt with, because the constructor
            // returns as soon as it sees this. Calls that arrive before the loop runs wait in the
            // context.
            m_ready = true;
            g_main_loop_run(m_loop);
        }
        // This part also runs when the connection or the XML failed. The loop was then skipped and
        // m_ready stayed false.
        if (node) g_dbus_node_info_unref(node);
        if (bus) g_object_unref(bus);
        g_main_context_pop_thread_default(context);
        g_main_loop_unref(m_loop);
        g_main_context_unref(context);
    }

    // GDBus takes a plain function, so this is static and gets the object back from the pointer
    // given at registration. One handler serves all three interfaces and tells calls apart by
    // method name alone, which works as long as no two interfaces share a name.
    static void method(GDBusConnection* bus, const gchar*, const gchar* path, const gchar*, const gchar* name,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<PlayedServices*>(data);
        const std::string method = name;
        {
            // The call is noted before it is answered, so a caller that has its reply can count on
            // finding the call in the list. The lock covers only the list, not the work below.
            std::lock_guard lock(self->m_lock);
            self->m_calls.push_back(method);
        }
        const Script& s = self->m_script;
        if (method == "GetDefaultDevice") {
            if (!s.reader)
                return g_dbus_method_invocation_return_dbus_error(
                    invocation, "net.reactivated.Fprint.Error.NoSuchDevice", "No devices available");
            return g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", kDevicePath));
        }
        if (method == "ListEnrolledFingers") {
            // Having no finger is told as an error and not as an empty list, so the backend has to
            // read this error as no fingerprint available.
            if (s.fingers.empty())
                return g_dbus_method_invocation_return_dbus_error(
                    invocation, "net.reactivated.Fprint.Error.NoEnrolledPrints", "No fingerprints enrolled");
            GVariantBuilder list;
            g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
            for (const auto& finger : s.fingers)
                g_variant_builder_add(&list, "s", finger.c_str());
            // Building the "(as)" value uses up the builder, so it needs no clearing afterwards.
            return g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &list));
        }
        if (method == "VerifyStart") {
            // The reply goes out before the signals on the same connection, so the caller learns
            // that the reader has started before it hears a result. The signals follow in the
            // script's order and name no receiver, which makes them broadcasts.
            g_dbus_method_invocation_return_value(invocation, nullptr);
            for (const auto& [result, done] : s.statuses)
                g_dbus_connection_emit_signal(bus, nullptr, path, "net.reactivated.Fprint.Device",
                                              "VerifyStatus", g_variant_new("(sb)", result.c_str(), done),
                                              nullptr);
            return;
        }
        if (method == "SetBrightness") {
            if (s.refuseBrightness)
                return g_dbus_method_invocation_return_dbus_error(
                    invocation, "org.freedesktop.DBus.Error.AccessDenied", "not allowed");
            // "&s" lends strings that live inside the parameters, so they are not freed. They must
            // be used before the reply, which gives up the invocation that holds the parameters.
            const gchar* subsystem = nullptr;
            const gchar* device = nullptr;
            guint32 value = 0;
            g_variant_get(parameters, "(&s&su)", &subsystem, &device, &value);
            // The stream is a temporary, so the file is written and closed at the end of this
            // statement. A caller that has its reply therefore finds the new value there.
            std::ofstream(fs::path(s.sysfs) / device / "brightness") << value;
            return g_dbus_method_invocation_return_value(invocation, nullptr);
        }
        g_dbus_method_invocation_return_value(invocation, nullptr); // Claim, Release, VerifyStop
    }

    Script m_script;
    testing::PrivateMessageBus m_daemon;
    std::thread m_thread;
    GMainLoop* m_loop = nullptr;
    GDBusConnection* m_bus = nullptr;
    std::atomic<bool> m_ready{false};
    // Mutable so that calls(), which changes nothing else, can lock it while const.
    mutable std::mutex m_lock;
    std::vector<std::string> m_calls;
};

std::optional<device::VerifyOutcome> verify(device::Biometrics& biometrics) {
    // No answer within 5 s gives an empty optional, which equals no outcome, so a backend that
    // hangs fails the check and does not block the test.
    return support::awaitAnswer<device::VerifyOutcome>([&](auto done) { biometrics.verify(done); }, 5s);
}

std::optional<device::BiometryType> typeOf(device::Biometrics& biometrics) {
    return support::awaitAnswer<device::BiometryType>([&](auto done) { biometrics.biometryType(done); }, 5s);
}

TEST(SystemBusServices, FingerprintOutcomes) {
    using device::BiometryType;
    using device::VerifyOutcome;
    struct Case {
        const char* what;
        Script script;
        BiometryType type;
        VerifyOutcome outcome;
    };
    // The retry row checks that statuses with false do not end the verification: two of them pass
    // and only the third, with true, decides. The last two rows fail before any scan, one at
    // GetDefaultDevice and one at ListEnrolledFingers, and both must read as no biometry.
    const std::vector<Case> cases = {
        {"match",
         {true, {"right-index-finger"}, {{"verify-match", true}}},
         BiometryType::Fingerprint,
         VerifyOutcome::Match},
        {"no match",
         {true, {"right-index-finger"}, {{"verify-no-match", true}}},
         BiometryType::Fingerprint,
         VerifyOutcome::NoMatch},
        {"retries then match",
         {true,
          {"right-index-finger"},
          {{"verify-retry-scan", false}, {"verify-swipe-too-short", false}, {"verify-match", true}}},
         BiometryType::Fingerprint,
         VerifyOutcome::Match},
        {"no reader", {false, {}, {}}, BiometryType::None, VerifyOutcome::Unavailable},
        {"no enrolled finger", {true, {}, {}}, BiometryType::None, VerifyOutcome::Unavailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new bus and an empty list of calls, so a Release seen below belongs to
        // this case.
        PlayedServices services(c.script);
        ASSERT_TRUE(services.ready()) << "no private message bus (dbus-daemon)";
        auto biometrics = device::makeFprintdBiometrics(services.address());
        EXPECT_EQ(typeOf(*biometrics), c.type);
        EXPECT_EQ(verify(*biometrics), c.outcome);
        // The release may reach the service after the outcome is told, so it is waited for. The
        // unavailable cases are left out, as their scripts give no reader to scan with.
        if (c.outcome != VerifyOutcome::Unavailable) {
            // The reader is given back.
            EXPECT_TRUE(support::spinUntil(
                [&] { return !services.calls().empty() && services.calls().back() == "Release"; }, 3s));
        }
    }
    // Cancelling while the reader waits.
    PlayedServices waiting(Script{true, {"right-index-finger"}, {}});
    auto biometrics = device::makeFprintdBiometrics(waiting.address());
    auto outcome = std::make_shared<std::optional<VerifyOutcome>>(); // the reader may answer as it ends
    biometrics->verify([outcome](VerifyOutcome o) { *outcome = o; });
    // Cancelling waits until VerifyStart has arrived, so it meets a started reader and not a
    // verification still being set up. With no statuses in the script, only the cancel can bring
    // an outcome.
    support::spinUntil(
        [&] {
            auto calls = waiting.calls();
            return std::find(calls.begin(), calls.end(), "VerifyStart") != calls.end();
        },
        5s);
    biometrics->cancel();
    EXPECT_TRUE(support::spinUntil([&] { return outcome->has_value(); }, 3s));
    EXPECT_EQ(*outcome, VerifyOutcome::Cancelled);
    EXPECT_TRUE(support::spinUntil([&] { return waiting.calls().back() == "Release"; }, 3s));
}

TEST(SystemBusServices, BacklightThroughLogind) {
    const std::string sysfs = portico::testing::makeTempFolder("backlight");
    // Builds one device the way sysfs lays it out: a folder with its type, highest value and
    // current value in separate files, each ending in a newline.
    auto device = [&](const char* name, const char* type, int max, int now) {
        fs::create_directories(fs::path(sysfs) / name);
        std::ofstream(fs::path(sysfs) / name / "type") << type << "\n";
        std::ofstream(fs::path(sysfs) / name / "max_brightness") << max << "\n";
        std::ofstream(fs::path(sysfs) / name / "brightness") << now << "\n";
    };
    // The two devices stand at different fractions, 20 / 100 = 0.2 and 500 / 1000 = 0.5, so the
    // 0.2 read below also shows which one the backend uses.
    device("acpi_video0", "firmware", 100, 20);
    device("intel_backlight", "raw", 1000, 500);
    EXPECT_EQ(device::chooseBacklight(sysfs)->name, "acpi_video0"); // firmware before raw
    {
        PlayedServices services(Script{true, {}, {}, false, sysfs});
        ASSERT_TRUE(services.ready());
        auto backlight = device::makeBacklight(sysfs, services.address());
        ASSERT_TRUE(backlight);
        EXPECT_DOUBLE_EQ(backlight->brightness(), 0.2);
        backlight->setBrightness(0.75);
        // The call has to cross the bus before the file changes, hence the wait. Read from the
        // file, 75 of 100 divides to exactly 0.75, so == is enough.
        EXPECT_TRUE(support::spinUntil([&] { return backlight->brightness() == 0.75; }, 3s));
    }
    {
        // logind refuses: the value stays as a model value.
        PlayedServices services(Script{true, {}, {}, true, sysfs});
        auto backlight = device::makeBacklight(sysfs, services.address());
        backlight->setBrightness(0.3);
        // The first wait sees the request reach the service; the extra 100 ms gives the refusal
        // time to travel back, so the check below comes after the backend could have reacted to
        // it.
        support::spinUntil([&] { return services.calls().size() == 1; }, 3s);
        support::spinFor(100ms);
        // The refused call returns before writing the file, so 0.3 can only be the value the
        // backend kept itself.
        EXPECT_DOUBLE_EQ(backlight->brightness(), 0.3);
    }
    // Both played services have ended with their blocks, so nothing writes to the folder while it
    // is removed.
    fs::remove_all(sysfs);
    EXPECT_FALSE(device::chooseBacklight(sysfs)); // no folder: no backlight
}

} // namespace
} // namespace portico
