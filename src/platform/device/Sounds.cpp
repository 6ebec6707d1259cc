/*
 * Plays the message sound through libcanberra and short vibrations through libfeedback, connecting
 * to each only at its first use. The two are independent, so one can fail while the other works,
 * and failures end in a log line rather than reaching the caller. A lazily filled slot holds the
 * shared instance.
 */
#include "platform/device/Sounds.h"

#include "platform/foundation/Installed.h"
#include "platform/foundation/Log.h"

#define LIBFEEDBACK_USE_UNSTABLE_API
#include <canberra.h>
#include <libfeedback.h>

#include <string>

namespace portico::device {

namespace {

constexpr const char* kMessageSound = "message-new-instant";
constexpr const char* kAppId = "org.portico.App";
// feedbackd's event for a short buzz; its "quiet" profile gives the haptic part only.
constexpr const char* kVibrationEvent = "button-pressed";

class DesktopSounds : public Sounds {
public:
    ~DesktopSounds() override {
        if (m_canberra) ca_context_destroy(m_canberra);
        // lfb_uninit may only follow a successful lfb_init, so a failed attempt is not undone
        // here.
        if (m_feedbackReady) lfb_uninit();
    }

    void playMessageSound() override {
        // The context is kept for later sounds. If creating it fails the pointer stays null, so
        // the next sound tries again, unlike the haptic service, which is tried once.
        if (!m_canberra && ca_context_create(&m_canberra) != CA_SUCCESS) {
            m_canberra = nullptr;
            log::info("sounds", "no sound theme player");
            return;
        }
        const int status = ca_context_play(m_canberra, 0, CA_PROP_EVENT_ID, kMessageSound, nullptr);
        if (status != CA_SUCCESS) log::info("sounds", std::string("no sound played: ") + ca_strerror(status));
    }

    void vibrate() override {
        if (!startFeedback()) return;
        LfbEvent* event = lfb_event_new(kVibrationEvent);
        lfb_event_set_feedback_profile(event, "quiet");
        lfb_event_trigger_feedback_async(event, nullptr, &DesktopSounds::triggered, nullptr);
        // Drops only this method's reference; the asynchronous call keeps the event alive until
        // triggered receives it as its source.
        g_object_unref(event);
    }

private:
    bool startFeedback() {
        if (m_feedbackReady) return true;
        // Remembers a failed start, so a desktop without the service pays for one attempt and logs
        // one line, however often vibrate is called.
        if (m_feedbackTried) return false;
        m_feedbackTried = true;
        GError* error = nullptr;
        m_feedbackReady = lfb_init(kAppId, &error);
        if (!m_feedbackReady) {
            log::info("sounds", std::string("no haptic feedback service: ") + (error ? error->message : "?"));
            if (error) g_error_free(error);
        }
        return m_feedbackReady;
    }

    static void triggered(GObject* source, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        if (!lfb_event_trigger_feedback_finish(LFB_EVENT(source), result, &error)) {
            log::info("sounds", std::string("no vibration: ") + (error ? error->message : "?"));
            if (error) g_error_free(error);
        }
    }

    ca_context* m_canberra = nullptr;
    bool m_feedbackTried = false;
    bool m_feedbackReady = false;
};

fnd::Installed<Sounds>& slot() {
    // Never destroyed: screens that go at exit still reach it.
    static auto* installed = new fnd::Installed<Sounds>([] { return makeDesktopSounds(); });
    return *installed;
}

} // namespace

Sounds& Sounds::shared() {
    return slot().get();
}

std::unique_ptr<Sounds> Sounds::install(std::unique_ptr<Sounds> sounds) {
    return slot().install(std::move(sounds));
}

std::unique_ptr<Sounds> makeDesktopSounds() {
    return std::make_unique<DesktopSounds>();
}

} // namespace portico::device
