/*
 * Replaces the device services with fakes that answer through main-queue tasks. Each query copies
 * its value when asked, so a later change does not alter the answer. A biometric check instead
 * stays in m_pending until the test finishes it, it is cancelled, or a new check displaces it. The
 * scoped guard keeps raw pointers to its fakes and owning pointers to the services they replaced.
 */
#include "platform/device/testing/FakeDevices.h"

#include "platform/foundation/Scheduler.h"

namespace portico::device::testing {

namespace {
// The caller names T, and Fake follows from the type of the slot, which gets the raw pointer
// before ownership moves to install().
template <typename T, typename Fake> std::unique_ptr<T> installFake(Fake*& slot) {
    auto fake = std::make_unique<Fake>();
    slot = fake.get();
    return T::install(std::move(fake));
}
} // namespace

void FakeVolume::getVolume(std::function<void(double)> done) {
    fnd::Scheduler::main().async([done = std::move(done), value = volume] { done(value); });
}

void FakeVolume::setVolume(double value) {
    volume = clamp(value);
    sets.push_back(volume);
}

void FakeDesktopSession::hasNotificationServer(std::function<void(bool)> done) {
    fnd::Scheduler::main().async([done = std::move(done), value = notificationServer] { done(value); });
}

void FakeBiometrics::biometryType(std::function<void(BiometryType)> done) {
    fnd::Scheduler::main().async([done = std::move(done), value = type] { done(value); });
}

void FakeBiometrics::verify(std::function<void(VerifyOutcome)> done) {
    // A check still pending ends as Cancelled before the new one is stored, so its callback is not
    // lost; cancels does not count this.
    if (m_pending) finishVerify(VerifyOutcome::Cancelled);
    ++verifies;
    if (type == BiometryType::None) {
        fnd::Scheduler::main().async([done = std::move(done)] { done(VerifyOutcome::Unavailable); });
        return;
    }
    m_pending = std::move(done);
}

void FakeBiometrics::cancel() {
    ++cancels;
    finishVerify(VerifyOutcome::Cancelled);
}

void FakeBiometrics::finishVerify(VerifyOutcome outcome) {
    if (!m_pending) return;
    auto done = std::move(m_pending);
    // A moved-from std::function has an unspecified value, so it is cleared by hand to make
    // verifying() false.
    m_pending = nullptr;
    fnd::Scheduler::main().async([done = std::move(done), outcome] { done(outcome); });
}

ScopedFakeDevices::ScopedFakeDevices() {
    // A bare desktop: only web addresses have a handler until a test adds more.
    m_launcher->limitHandlersTo({"http", "https"});
    m_previousClipboard = installFake<Clipboard>(m_clipboard);
    m_previousVolume = installFake<Volume>(m_volume);
    m_previousSounds = installFake<Sounds>(m_sounds);
    m_previousSession = installFake<DesktopSession>(m_session);
    m_previousBiometrics = installFake<Biometrics>(m_biometrics);
}

ScopedFakeDevices::~ScopedFakeDevices() {
    Clipboard::install(std::move(m_previousClipboard));
    Volume::install(std::move(m_previousVolume));
    Sounds::install(std::move(m_previousSounds));
    DesktopSession::install(std::move(m_previousSession));
    Biometrics::install(std::move(m_previousBiometrics));
}

} // namespace portico::device::testing
