/*
 * Checks a finger through fprintd as a chain of D-Bus calls, each sent from the reply to the one
 * before: find the default reader, list the enrolled fingers, claim, start, then wait for a final
 * status signal. Every outcome goes through finish, which marks the verification ended so that it
 * is told once. Replies share ownership of the state and the verification, so they can arrive
 * after a cancel and must check the ended flag before going on. A new verify cancels the one
 * before it.
 */
#include "platform/device/Biometrics.h"

#include "platform/device/DBusCall.h"
#include "platform/foundation/Installed.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"

namespace portico::device {

namespace {

constexpr const char* kService = "net.reactivated.Fprint";
constexpr const char* kManagerPath = "/net/reactivated/Fprint/Manager";
constexpr const char* kManager = "net.reactivated.Fprint.Manager";
constexpr const char* kDevice = "net.reactivated.Fprint.Device";

// One verification: from the claim to the release. The outcome is told once.
struct Verification {
    std::function<void(VerifyOutcome)> done;
    // Empty until the claim succeeds; finish reads a non-empty value as a reader that has to be
    // released.
    std::string device;
    // 0 means there is no subscription.
    guint signal = 0;
    bool started = false; // VerifyStart was called
    bool ended = false;
};

struct FprintState {
    GDBusConnection* bus = nullptr;
    // The verification that cancel() acts on; null when none runs.
    std::shared_ptr<Verification> current;
};

using DeviceFound = std::function<void(const std::string& device)>; // "" when none is usable

// The default reader, when it has an enrolled finger.
void findUsableDevice(const std::shared_ptr<FprintState>& state, DeviceFound found) {
    dbus::call(state->bus, kService, kManagerPath, kManager, "GetDefaultDevice", nullptr,
               G_VARIANT_TYPE("(o)"), [state, found](GVariant* reply, const std::string& error) {
                   if (!reply) {
                       log::info("biometrics", "no fingerprint reader: " + error);
                       return found("");
                   }
                   // The "&o" format lends a pointer into the reply, so the path is copied into a
                   // string that the next reply handler can keep.
                   const gchar* path = nullptr;
                   g_variant_get(reply, "(&o)", &path);
                   std::string device = path ? path : "";
                   dbus::call(state->bus, kService, device, kDevice, "ListEnrolledFingers",
                              g_variant_new("(s)", ""), G_VARIANT_TYPE("(as)"),
                              [found, device](GVariant* fingers, const std::string& why) {
                                  // Stays 0 when the call fails, so an error and an empty list
                                  // both count as no usable reader.
                                  gsize count = 0;
                                  if (fingers) {
                                      GVariant* list = g_variant_get_child_value(fingers, 0);
                                      count = g_variant_n_children(list);
                                      // g_variant_get_child_value returns a reference of its own,
                                      // which has to be dropped here.
                                      g_variant_unref(list);
                                  }
                                  if (count == 0) log::info("biometrics", "no enrolled finger " + why);
                                  found(count > 0 ? device : "");
                              });
               });
}

// Ends a verification from any stage, undoing only what was reached: the subscription if there is
// one, VerifyStop if the start was sent, Release if the reader was claimed. Later calls for the
// same verification return at once, so the first outcome stands.
void finish(const std::shared_ptr<FprintState>& state, const std::shared_ptr<Verification>& v,
            VerifyOutcome outcome) {
    if (v->ended) return;
    v->ended = true;
    if (state->current == v) state->current.reset();
    // Dropping the subscription also leads GLib to free its StatusTarget through the destroy
    // function given at subscribing.
    if (v->signal != 0 && state->bus) g_dbus_connection_signal_unsubscribe(state->bus, v->signal);
    v->signal = 0;
    if (!v->device.empty()) {
        // Ignores its arguments so that it can serve both as the reply handler of VerifyStop,
        // whether that succeeded or not, and as a direct call when nothing was started. This keeps
        // Release behind the stop.
        auto release = [state, device = v->device](GVariant*, const std::string&) {
            dbus::call(state->bus, kService, device, kDevice, "Release", nullptr, nullptr, {});
        };
        if (v->started)
            dbus::call(state->bus, kService, v->device, kDevice, "VerifyStop", nullptr, nullptr, release);
        else
            release(nullptr, {});
    }
    // Moved out, so the verification no longer holds what the caller captured. It is posted
    // instead of called, so a handler never runs in the middle of the verify() or cancel() that
    // ended it.
    auto done = std::move(v->done);
    if (done) fnd::Scheduler::main().async([done = std::move(done), outcome] { done(outcome); });
}

// Owned by the signal subscription. The pointers are weak, so a subscription does not keep the
// backend's state or the verification alive.
struct StatusTarget {
    std::weak_ptr<FprintState> state;
    std::weak_ptr<Verification> verification;
};

void verifyStatus(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                  GVariant* parameters, gpointer data) {
    auto* target = static_cast<StatusTarget*>(data);
    auto state = target->state.lock();
    auto v = target->verification.lock();
    if (!state || !v || v->ended) return;
    const gchar* result = nullptr;
    gboolean done = FALSE;
    g_variant_get(parameters, "(&sb)", &result, &done);
    // Retries ("verify-retry-scan", "verify-swipe-too-short", ...) come with done false: keep asking.
    if (!done) return;
    // Any final result other than "verify-match" counts as NoMatch, including one that reports a
    // problem with the reader.
    finish(state, v,
           std::string(result ? result : "") == "verify-match" ? VerifyOutcome::Match
                                                               : VerifyOutcome::NoMatch);
}

class FprintdBiometrics : public Biometrics {
public:
    explicit FprintdBiometrics(const std::string& address) : m_state(std::make_shared<FprintState>()) {
        m_state->bus = dbus::connect(G_BUS_TYPE_SYSTEM, address, "biometrics");
    }

    ~FprintdBiometrics() override {
        // Has to come before the bus is released, because finish still uses the connection to
        // unsubscribe and to send its calls.
        cancel();
        if (m_state->bus) g_object_unref(m_state->bus);
        m_state->bus = nullptr;
    }

    // Leaves the current verification alone, so it can be asked while one is running.
    void biometryType(std::function<void(BiometryType)> done) override {
        findUsableDevice(m_state, [done = std::move(done)](const std::string& device) {
            done(device.empty() ? BiometryType::None : BiometryType::Fingerprint);
        });
    }

    void verify(std::function<void(VerifyOutcome)> done) override {
        cancel();
        auto v = std::make_shared<Verification>();
        v->done = std::move(done);
        // Set before the first call goes out, so cancel() can already reach a verification that is
        // still looking for a reader.
        m_state->current = v;
        auto state = m_state;
        findUsableDevice(state, [state, v](const std::string& device) {
            // Cancelled during the search: the outcome has been told and nothing is claimed yet,
            // so the chain just stops.
            if (v->ended) return;
            if (device.empty()) return finish(state, v, VerifyOutcome::Unavailable);
            dbus::call(state->bus, kService, device, kDevice, "Claim", g_variant_new("(s)", ""), nullptr,
                       [state, v, device](GVariant* claimed, const std::string& error) {
                           // finish ran before the device was stored and so sent no Release; this
                           // reply is the first place that knows the claim went through.
                           if (v->ended) {
                               // Cancelled while claiming: give the reader back.
                               if (claimed)
                                   dbus::call(state->bus, kService, device, kDevice, "Release", nullptr,
                                              nullptr, {});
                               return;
                           }
                           if (!claimed) {
                               log::info("biometrics", "the reader cannot be claimed: " + error);
                               return finish(state, v, VerifyOutcome::Unavailable);
                           }
                           v->device = device;
                           // Subscribed before VerifyStart is sent, so a status that follows the
                           // start at once is not missed.
                           v->signal = g_dbus_connection_signal_subscribe(
                               state->bus, nullptr, kDevice, "VerifyStatus", device.c_str(), nullptr,
                               G_DBUS_SIGNAL_FLAGS_NONE, &verifyStatus, new StatusTarget{state, v},
                               [](gpointer p) { delete static_cast<StatusTarget*>(p); });
                           // Set without waiting for the reply, so a cancel while VerifyStart is
                           // under way still sends VerifyStop.
                           v->started = true;
                           dbus::call(state->bus, kService, device, kDevice, "VerifyStart",
                                      g_variant_new("(s)", "any"), nullptr,
                                      [state, v](GVariant* started, const std::string& why) {
                                          if (started) return;
                                          log::info("biometrics", "verification did not start: " + why);
                                          // Nothing runs that would need stopping, so finish goes
                                          // straight to Release. After a cancel this finish does
                                          // nothing.
                                          v->started = false;
                                          finish(state, v, VerifyOutcome::Unavailable);
                                      });
                       });
        });
    }

    void cancel() override {
        // The local copy matters: finish takes its verification by reference and resets the
        // current pointer, so passing that pointer itself would leave finish with a null one
        // halfway through.
        if (auto v = m_state->current) finish(m_state, v, VerifyOutcome::Cancelled);
    }

private:
    std::shared_ptr<FprintState> m_state;
};

// Built on the first call, so it does not depend on the order in which static objects are
// initialised.
fnd::Installed<Biometrics>& slot() {
    // Never destroyed: screens that go at exit still reach it.
    static auto* installed = new fnd::Installed<Biometrics>([] { return makeFprintdBiometrics(); });
    return *installed;
}

} // namespace

Biometrics& Biometrics::shared() {
    return slot().get();
}

std::unique_ptr<Biometrics> Biometrics::install(std::unique_ptr<Biometrics> biometrics) {
    return slot().install(std::move(biometrics));
}

std::unique_ptr<Biometrics> makeFprintdBiometrics(const std::string& systemBusAddress) {
    return std::make_unique<FprintdBiometrics>(systemBusAddress);
}

} // namespace portico::device
