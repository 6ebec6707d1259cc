// Confirming the user's identity with a fingerprint: the fprintd service on the system bus
// (net.reactivated.Fprint: its default reader, the user's enrolled fingers, claim, verify "any" until
// the reader says it is done, release). Without fprintd, a reader or an enrolled finger, the service
// reports that no biometrics can be used. Face recognition does not exist here.
//
// Threads: main queue only; answers arrive later on the main queue, each exactly once.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace portico::device {

enum class BiometryType { None, Fingerprint, Face };
enum class VerifyOutcome { Match, NoMatch, Cancelled, Unavailable };

class Biometrics {
public:
    virtual ~Biometrics() = default;

    static Biometrics& shared();
    static std::unique_ptr<Biometrics> install(std::unique_ptr<Biometrics> biometrics);

    // What can be used now (None: no reader, no enrolled finger, or no service).
    virtual void biometryType(std::function<void(BiometryType)> done) = 0;
    // Asks for a finger until the reader is done. A verify that is still running when another
    // starts, or when cancel() is called, ends with Cancelled.
    virtual void verify(std::function<void(VerifyOutcome)> done) = 0;
    virtual void cancel() = 0;
};

// fprintd on the bus at `systemBusAddress` ("" for the system bus).
std::unique_ptr<Biometrics> makeFprintdBiometrics(const std::string& systemBusAddress = {});

} // namespace portico::device
