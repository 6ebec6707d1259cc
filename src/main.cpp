// portico: shows one customer's web site as a native app.
//
//   portico [--bundle DIR] [--home DIR] [--device iphone8|iphonex|ipad] [--screenshot FILE]
//           [--exit-after SECONDS] [--key-file FILE]
//
// Reads the command line and runs the application on GTK (gtk/Program.h).
#include "app/CommandLine.h"
#include "app/Launch.h"
#include "gtk/Program.h"

#include <cstdio>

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
    return gtk::runProgram({argv[0], options.bundle, options.home, deviceName(options.device),
                            options.screenshot, options.exitAfter},
                           [&options](const auto& window) { return launchApplication(options, window); });
}
