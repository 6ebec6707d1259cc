// portico: shows one customer's web site as a native app.
//
//   portico [--bundle DIR] [--home DIR] [--device iphone8|iphonex|ipad] [--screenshot FILE]
//           [--exit-after SECONDS] [--key-file FILE] [--push FILE] [--camera-file FILE]
//           [--sdk-script FILE] [URL...]
//
// Reads the command line and runs the application on GTK (gtk/Program.h).
#include "app/CommandLine.h"
#include "app/Launch.h"
#include "app/PushPayload.h"
#include "gtk/Program.h"
#include "platform/foundation/Files.h"
#include "platform/sdk/SdkScript.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    using namespace portico;
    auto parsed = parseCommandLine(argc, argv);
    if (!parsed.ok()) {
        std::fprintf(stderr, "portico: %s\n%s", parsed.error().message.c_str(), kPorticoUsage);
        return 2;
    }
    if (parsed->help) {
        std::fputs(kPorticoUsage, stdout);
        return 0;
    }
    const LaunchOptions options = *parsed;
    // The clients' outcomes: a bad script stops the start, naming the file and the fault.
    std::string script = options.sdkScript.string();
    if (const char* env = std::getenv(sdk::SdkScript::kEnvironment); script.empty() && env) script = env;
    if (!script.empty()) {
        if (auto loaded = sdk::SdkScript::loadFile(script); !loaded) {
            std::fprintf(stderr, "portico: %s\n", loaded.error().message.c_str());
            return 2;
        }
    }
    gtk::ProgramOptions program{
        argv[0],          options.bundle, options.home, deviceName(options.device), options.screenshot,
        options.exitAfter};
    program.urls = options.urls;
    program.cameraFile = options.cameraFile;
    if (!options.push.empty()) {
        // Read here, where a relative name means what the user meant, whichever program delivers it.
        auto payload = fnd::readFile(options.push.string());
        if (!payload.ok()) {
            std::fprintf(stderr, "portico: %s\n", payload.error().message.c_str());
            return 2;
        }
        program.push = *payload;
    }
    program.deliverPush = [](const std::string& payload) {
        (void)deliverPushPayload(payload, gtk::showDesktopNotification);
    };
    return gtk::runProgram(program,
                           [&options](const auto& window) { return launchApplication(options, window); });
}
