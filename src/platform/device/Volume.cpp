#include "platform/device/Volume.h"

#include "platform/foundation/Installed.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"

#include <pulse/glib-mainloop.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <deque>

namespace portico::device {

namespace {

constexpr double kModelVolume = 0.5;
constexpr const char* kDefaultSink = "@DEFAULT_SINK@";

// One connection to the sound server. Requests made while it connects wait; when the server cannot
// be reached they are served from the model value. A set takes two steps (the sink's channels, then
// the new volume), so reads asked meanwhile wait for it: a read after a set sees the value set.
class SoundServerVolume : public Volume {
public:
    SoundServerVolume() {
        m_loop = pa_glib_mainloop_new(nullptr);
        m_context = pa_context_new(pa_glib_mainloop_get_api(m_loop), "portico");
        if (!m_context) {
            fail("no sound server context");
            return;
        }
        pa_context_set_state_callback(m_context, &SoundServerVolume::stateChanged, this);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            fail(pa_strerror(pa_context_errno(m_context)));
    }

    ~SoundServerVolume() override {
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop) pa_glib_mainloop_free(m_loop);
    }

    void getVolume(std::function<void(double)> done) override {
        m_reads.push_back(std::move(done));
        if (m_state == State::Ready) {
            requestReads();
        } else if (m_state == State::Failed) {
            serveReadsFromModel();
        }
    }

    void setVolume(double volume) override {
        m_model = clamp(volume);
        m_pendingSet = true;
        if (m_state == State::Ready) startSet();
    }

private:
    enum class State { Connecting, Ready, Failed };

    void fail(const std::string& why) {
        if (m_state == State::Failed) return;
        m_state = State::Failed;
        log::info("volume", "no sound server (" + why + "); the volume is a model value");
        m_pendingSet = false;
        m_setting = false;
        m_volumeSent = false;
        m_requestedReads = 0;
        serveReadsFromModel();
    }

    void serveReadsFromModel() {
        while (!m_reads.empty()) {
            auto done = std::move(m_reads.front());
            m_reads.pop_front();
            const double value = m_model;
            fnd::Scheduler::main().async([done = std::move(done), value] { done(value); });
        }
    }

    bool requestSinkInfo(pa_sink_info_cb_t callback) {
        pa_operation* op = pa_context_get_sink_info_by_name(m_context, kDefaultSink, callback, this);
        if (op) pa_operation_unref(op);
        return op != nullptr;
    }

    // Asks the sink for every read not yet asked for, unless a set is under way.
    void requestReads() {
        while (!m_setting && m_requestedReads < m_reads.size()) {
            if (!requestSinkInfo(&SoundServerVolume::gotVolume)) return fail("the server stopped answering");
            ++m_requestedReads;
        }
    }

    void startSet() {
        if (m_setting) return; // the running set takes the newest value, or starts again when done
        m_setting = true;
        if (!requestSinkInfo(&SoundServerVolume::gotSinkForSet)) fail("the server stopped answering");
    }

    void setDone() {
        m_setting = false;
        m_volumeSent = false;
        if (m_pendingSet) return startSet();
        requestReads();
    }

    static void stateChanged(pa_context* context, void* user) {
        auto* self = static_cast<SoundServerVolume*>(user);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            self->m_state = State::Ready;
            if (self->m_pendingSet) self->startSet();
            self->requestReads();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            self->fail(pa_strerror(pa_context_errno(context)));
            break;
        default:
            break;
        }
    }

    // One answer per request, in order; a sink that cannot be read answers the model value.
    static void gotVolume(pa_context*, const pa_sink_info* info, int eol, void* user) {
        auto* self = static_cast<SoundServerVolume*>(user);
        if (eol > 0 || self->m_reads.empty()) return;
        double value = self->m_model;
        if (info && eol == 0)
            value = clamp(static_cast<double>(pa_cvolume_avg(&info->volume)) / PA_VOLUME_NORM);
        auto done = std::move(self->m_reads.front());
        self->m_reads.pop_front();
        if (self->m_requestedReads > 0) --self->m_requestedReads;
        fnd::Scheduler::main().async([done = std::move(done), value] { done(value); });
    }

    // The sink's entry, then the end of the list: the volume goes out on the entry; with no entry
    // (no default sink) the set ends at the end of the list.
    static void gotSinkForSet(pa_context* context, const pa_sink_info* info, int eol, void* user) {
        auto* self = static_cast<SoundServerVolume*>(user);
        if (!self->m_setting || self->m_volumeSent) return;
        if (eol != 0 || !info) {
            self->m_pendingSet = false; // no sink to set: the value stays a model value
            return self->setDone();
        }
        self->m_pendingSet = false;
        self->m_volumeSent = true;
        pa_cvolume volume;
        pa_cvolume_set(&volume, info->volume.channels,
                       static_cast<pa_volume_t>(std::lround(self->m_model * PA_VOLUME_NORM)));
        pa_operation* op = pa_context_set_sink_volume_by_index(context, info->index, &volume,
                                                               &SoundServerVolume::volumeSet, self);
        if (!op) return self->fail("the server stopped answering");
        pa_operation_unref(op);
    }

    static void volumeSet(pa_context*, int, void* user) { static_cast<SoundServerVolume*>(user)->setDone(); }

    pa_glib_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    State m_state = State::Connecting;
    double m_model = kModelVolume;
    bool m_pendingSet = false; // a value set that has not gone out yet
    bool m_setting = false;    // a set under way: from asking for the sink until the server took it
    bool m_volumeSent = false; // the running set's volume has gone out
    std::deque<std::function<void(double)>> m_reads;
    std::size_t m_requestedReads = 0; // the first reads of m_reads whose sink was asked for
};

fnd::Installed<Volume>& slot() {
    // Never destroyed: screens that go at exit still reach it.
    static auto* installed = new fnd::Installed<Volume>([] { return makeSoundServerVolume(); });
    return *installed;
}

} // namespace

double Volume::clamp(double volume) {
    return std::isnan(volume) ? 0 : std::clamp(volume, 0.0, 1.0);
}

Volume& Volume::shared() {
    return slot().get();
}

std::unique_ptr<Volume> Volume::install(std::unique_ptr<Volume> volume) {
    return slot().install(std::move(volume));
}

std::unique_ptr<Volume> makeSoundServerVolume() {
    return std::make_unique<SoundServerVolume>();
}

} // namespace portico::device
