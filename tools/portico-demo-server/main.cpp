// portico-demo-server: the demo customer's web site and JSON fixtures on 127.0.0.1.
//
//   portico-demo-server [--port N] [--root DIR] [--fixtures DIR]
//
// Files under the root are served as they are ("/" is index.html). A request that no file of the
// root answers is looked up in the fixtures folder, first as the path itself, then with ".json"
// added, and answered as JSON to GET and POST alike. A request with a page number (the query
// parameter "page", as the native list pages send it) is first looked up as "<path>-<page>.json".
// The native pages' answers (fixtures under native/) are served as "text/html", the only type
// their requests accept. "/slow/NAME.png" answers the root's picture two seconds late, for the
// loading ring of the photo pages. The server listens only on the loopback address and stops on
// SIGINT or SIGTERM.
#include "ServerOptions.h"

#include <httplib.h>

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool readFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

bool isPageNumber(const std::string& text) {
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

// The fixture for a request path (and page number, "" for none), or an empty path when there is
// none.
fs::path findFixture(const fs::path& fixtures, const std::string& requestPath, const std::string& page) {
    if (fixtures.empty()) {
        return {};
    }
    auto relative = portico::demo::safeRelativePath(requestPath);
    if (!relative) {
        return {};
    }
    std::vector<fs::path> candidates;
    if (isPageNumber(page)) {
        candidates.push_back(fixtures / (*relative + "-" + page + ".json"));
    }
    candidates.push_back(fixtures / *relative);
    candidates.push_back(fixtures / (*relative + ".json"));
    std::error_code ec;
    for (const fs::path& candidate : candidates) {
        if (fs::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    // SIGINT and SIGTERM are taken by one thread with sigwait, which stops the server; every other
    // thread (the server's workers included) inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto parsed = portico::demo::parseServerOptions(argc, argv);
    if (!parsed.ok()) {
        std::cerr << "portico-demo-server: " << parsed.error().message << "\n" << portico::demo::kServerUsage;
        return 2;
    }
    portico::demo::ServerOptions options = *parsed;
    if (options.root.empty()) {
        options.root = portico::demo::findDemoFolder(argv[0], "site");
    }
    if (options.fixtures.empty()) {
        options.fixtures = portico::demo::findDemoFolder(argv[0], "fixtures");
    }
    if (options.root.empty() || !fs::is_directory(options.root)) {
        std::cerr << "portico-demo-server: no site folder found; pass --root DIR\n";
        return 2;
    }
    if (!options.fixtures.empty() && !fs::is_directory(options.fixtures)) {
        std::cerr << "portico-demo-server: fixtures folder " << options.fixtures << " does not exist\n";
        return 2;
    }

    httplib::Server server;
    if (!server.set_mount_point("/", options.root.string())) {
        std::cerr << "portico-demo-server: cannot serve " << options.root << "\n";
        return 2;
    }
    const fs::path fixtures = options.fixtures;
    auto answerFixture = [fixtures](const httplib::Request& req, httplib::Response& res) {
        std::string body;
        fs::path file = findFixture(fixtures, req.path, req.get_param_value("page"));
        if (file.empty() || !readFile(file, body)) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        const bool nativePage = req.path.rfind("/native/", 0) == 0;
        res.set_content(body, nativePage ? "text/html; charset=utf-8" : "application/json; charset=utf-8");
    };
    // "/slow/NAME.png": the site's picture two seconds late, so the photo pages show their ring.
    server.Get(R"(/slow/([A-Za-z0-9_-]+\.png))",
               [root = options.root](const httplib::Request& req, httplib::Response& res) {
                   std::string body;
                   if (!readFile(root / req.matches[1].str(), body)) {
                       res.status = 404;
                       return;
                   }
                   std::this_thread::sleep_for(std::chrono::seconds(2));
                   res.set_content(body, "image/png");
               });
    server.Get(".*", answerFixture);
    server.Post(".*", answerFixture);
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        // The path only: query strings may carry tokens.
        std::printf("%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
        std::fflush(stdout);
    });

    if (!server.bind_to_port("127.0.0.1", options.port)) {
        std::cerr << "portico-demo-server: cannot listen on 127.0.0.1:" << options.port << "\n";
        return 1;
    }
    std::thread stopper([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    stopper.detach();
    std::printf("portico-demo-server: serving %s on http://127.0.0.1:%d/\n", options.root.c_str(),
                options.port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
