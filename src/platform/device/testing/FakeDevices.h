// Fakes of the device services for tests: each records what it was asked and answers what the test
// set, through the main queue like the real ones. ScopedFakeDevices installs one of each (and a
// FakeLauncher) for its lifetime and puts the previous services back. Main queue only.
#pragma once

#include "platform/device/Biometrics.h"
#include "platform/device/Clipboard.h"
#include "platform/device/DesktopSession.h"
#include "platform/device/Sounds.h"
#include "platform/device/Volume.h"
#include "platform/device/testing/FakeLauncher.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace portico::device::testing {

class FakeVolume : public Volume {
public:
    void getVolume(std::function<void(double)> done) override;
    void setVolume(double volume) override;
    double volume = 0.5;
    std::vector<double> sets; // every value set, clamped
};

class FakeSounds : public Sounds {
public:
    void playMessageSound() override { ++messageSounds; }
    void vibrate() override { ++vibrations; }
    int messageSounds = 0;
    int vibrations = 0;
};

class FakeDesktopSession : public DesktopSession {
public:
    void setIdleInhibited(bool inhibited) override { this->inhibited.push_back(inhibited); }
    void hasNotificationServer(std::function<void(bool)> done) override;
    std::vector<bool> inhibited;
    bool notificationServer = true;
};

// Answers biometryType with `type`; verify takes the next scripted outcome when the test calls
// finishVerify() (so a test can cancel in between).
class FakeBiometrics : public Biometrics {
public:
    void biometryType(std::function<void(BiometryType)> done) override;
    void verify(std::function<void(VerifyOutcome)> done) override;
    void cancel() override;
    // Ends the running verify with the outcome (nothing when none runs).
    void finishVerify(VerifyOutcome outcome);
    bool verifying() const { return static_cast<bool>(m_pending); }

    BiometryType type = BiometryType::Fingerprint;
    int verifies = 0;
    int cancels = 0;

private:
    std::function<void(VerifyOutcome)> m_pending;
};

class ScopedFakeDevices {
public:
    ScopedFakeDevices();
    ~ScopedFakeDevices();
    ScopedFakeDevices(const ScopedFakeDevices&) = delete;
    ScopedFakeDevices& operator=(const ScopedFakeDevices&) = delete;

    MemoryClipboard& clipboard() { return *m_clipboard; }
    FakeVolume& volume() { return *m_volume; }
    FakeSounds& sounds() { return *m_sounds; }
    FakeDesktopSession& session() { return *m_session; }
    FakeBiometrics& biometrics() { return *m_biometrics; }
    FakeLauncher& launcher() { return *m_launcher; }

private:
    MemoryClipboard* m_clipboard;
    FakeVolume* m_volume;
    FakeSounds* m_sounds;
    FakeDesktopSession* m_session;
    FakeBiometrics* m_biometrics;
    ScopedFakeLauncher m_launcher;
    std::unique_ptr<Clipboard> m_previousClipboard;
    std::unique_ptr<Volume> m_previousVolume;
    std::unique_ptr<Sounds> m_previousSounds;
    std::unique_ptr<DesktopSession> m_previousSession;
    std::unique_ptr<Biometrics> m_previousBiometrics;
};

} // namespace portico::device::testing
