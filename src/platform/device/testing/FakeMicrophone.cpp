/*
 * Simulates a microphone and its permission from one State shared by the factory, the inputs and
 * the permission object. An input joins the running list in start() and leaves it in stop();
 * deliver() and interrupt() call the handlers of the inputs on that list. The mutex guards the
 * list, so deliver() can run on a test's own thread while the main queue starts and stops inputs.
 * Permission requests are answered by a main-queue task.
 */
#include "platform/device/testing/FakeMicrophone.h"

#include "platform/foundation/Scheduler.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace portico::device::testing {

struct FakeMicrophone::State {
    std::mutex mutex;
    // Non-owning pointers; ~Input() calls stop(), so an input leaves the list before it is
    // destroyed.
    std::vector<Input*> running;
    bool available = true;
    MicrophoneAuthorization status = MicrophoneAuthorization::Authorized;
    bool grant = true;
    int made = 0, starts = 0, stops = 0, requests = 0, rate = 0, channels = 0;
};

class FakeMicrophone::Input : public AudioInput {
public:
    explicit Input(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    ~Input() override { stop(); }

    bool start(ChunkHandler onChunk, InterruptionHandler onInterruption) override {
        std::lock_guard lock(m_state->mutex);
        // Starting a running input succeeds but keeps the first handlers and does not count as a
        // start.
        if (m_running) return true;
        m_running = true;
        m_onChunk = std::move(onChunk);
        m_onInterruption = std::move(onInterruption);
        ++m_state->starts;
        m_state->running.push_back(this);
        return true;
    }
    void stop() override {
        // Waiting for the mutex lets a deliver() in progress end first, so no chunk reaches the
        // input after stop() returns, unless it is started again.
        std::lock_guard lock(m_state->mutex);
        if (!m_running) return;
        m_running = false;
        ++m_state->stops;
        std::erase(m_state->running, this);
    }
    ChunkHandler m_onChunk;
    InterruptionHandler m_onInterruption;

private:
    std::shared_ptr<State> m_state;
    bool m_running = false;
};

class FakeMicrophone::Permission : public MicrophonePermission {
public:
    explicit Permission(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    MicrophoneAuthorization status() const override { return m_state->status; }
    void request(std::function<void(bool)> done) override {
        ++m_state->requests;
        // The task holds the state and not the permission object, which may be replaced before it
        // runs. grant is read when the task runs, so a setGrant() made after the request can still
        // change the answer.
        fnd::Scheduler::main().async([state = m_state, done = std::move(done)] {
            // Only an undecided status changes; one the test has already set to Authorized or
            // Denied stays.
            if (state->status == MicrophoneAuthorization::NotDetermined)
                state->status =
                    state->grant ? MicrophoneAuthorization::Authorized : MicrophoneAuthorization::Denied;
            done(state->grant);
        });
    }

private:
    std::shared_ptr<State> m_state;
};

FakeMicrophone::FakeMicrophone() : m_state(std::make_shared<State>()) {
    m_previousFactory =
        AudioInput::setFactory([state = m_state](int rate, int channels) -> std::unique_ptr<AudioInput> {
            // When unavailable, the caller gets a null input, and made and the last format stay as
            // they were.
            if (!state->available) return nullptr;
            ++state->made;
            state->rate = rate;
            state->channels = channels;
            return std::make_unique<Input>(state);
        });
    m_previousPermission = MicrophonePermission::install(std::make_unique<Permission>(m_state));
}

FakeMicrophone::~FakeMicrophone() {
    AudioInput::setFactory(std::move(m_previousFactory));
    MicrophonePermission::install(std::move(m_previousPermission));
}

bool FakeMicrophone::deliver(std::string_view pcm) {
    // The chunk handler runs under the lock, as a streaming thread that stop() waits for.
    std::lock_guard lock(m_state->mutex);
    // A chunk handler must not call stop() or running() on this thread, as both lock the same
    // non-recursive mutex.
    for (auto* input : m_state->running)
        input->m_onChunk(pcm);
    return !m_state->running.empty();
}

void FakeMicrophone::interrupt(const std::string& reason) {
    std::vector<Input*> running;
    {
        // Only the copy is made under the lock: an interruption handler may call stop() on its
        // input, which needs this mutex.
        std::lock_guard lock(m_state->mutex);
        running = m_state->running;
    }
    for (auto* input : running)
        input->m_onInterruption(reason);
}

void FakeMicrophone::setAvailable(bool available) {
    m_state->available = available;
}
void FakeMicrophone::setAuthorization(MicrophoneAuthorization status) {
    m_state->status = status;
}
void FakeMicrophone::setGrant(bool grant) {
    m_state->grant = grant;
}
int FakeMicrophone::made() const {
    return m_state->made;
}
int FakeMicrophone::starts() const {
    return m_state->starts;
}
int FakeMicrophone::stops() const {
    return m_state->stops;
}
int FakeMicrophone::running() const {
    std::lock_guard lock(m_state->mutex);
    return static_cast<int>(m_state->running.size());
}
int FakeMicrophone::requests() const {
    return m_state->requests;
}
int FakeMicrophone::lastSampleRate() const {
    return m_state->rate;
}
int FakeMicrophone::lastChannels() const {
    return m_state->channels;
}

} // namespace portico::device::testing
