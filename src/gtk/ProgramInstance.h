// The program's one running instance per data folder: a GApplication that handles `open`. The first
// `portico` started on a data folder owns its application name on the session bus; a later one
// started on the same folder hands its addresses (`portico URL`) and its push payload
// (`--push FILE`) to it and ends. Different data folders are different applications, so programs on
// separate folders (tests, two customers) never find each other. Without a session bus every
// program runs on its own.
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _GApplication GApplication;

namespace portico::gtk {

// The application name for a bundle identifier and a data folder: the identifier's valid part,
// then a digest of the folder ("com.portico.demo.h1a2b3c4d5e6f7a8b").
std::string applicationIdFor(const std::string& bundleIdentifier, const std::string& dataFolder);

class ProgramInstance {
public:
    // What the running instance is asked to do.
    struct Handlers {
        std::function<void(const std::string& url)> open;
        std::function<void(const std::string& payload)> push;
        std::function<void()> activate; // brought to the front without anything to open
    };

    // Registers the application name; the answer says whether another program owns it.
    explicit ProgramInstance(const std::string& applicationId);
    ~ProgramInstance();
    ProgramInstance(const ProgramInstance&) = delete;
    ProgramInstance& operator=(const ProgramInstance&) = delete;

    bool isRemote() const;
    // The handlers of the running instance (requests arrive while the main loop runs).
    void setHandlers(Handlers handlers);
    // From a later program: hands the addresses and the payload to the running instance (with
    // nothing to hand, brings it to the front) and returns once the requests are sent.
    void forward(const std::vector<std::string>& urls, const std::optional<std::string>& push);

    // A desktop notification from the running instance; nothing without a session bus.
    static void showNotification(const std::string& title, const std::string& body);

private:
    GApplication* m_application = nullptr;
    Handlers m_handlers;
};

} // namespace portico::gtk
