// An HTTP server on 127.0.0.1 with an ephemeral port, for tests and the demo. It answers on its own
// thread; routes and mounts may be added before or after start(). The destructor stops it and joins
// the thread. Handlers run on the server's worker threads, never on the main thread.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace portico::support {

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // The cpp-httplib server, to add routes: server().Get("/a", handler).
    httplib::Server& server() { return m_server; }

    // Serves the files under `directory` at `mountPoint` ("/" for the root). False when the folder
    // does not exist.
    bool mount(const std::string& mountPoint, const std::string& directory);
    // Answers GET `path` with `body` of the given content type.
    void serve(const std::string& path, std::string body,
               std::string contentType = "text/html; charset=utf-8");

    // Answers GET `path` with `body` only once releaseHeld() is called or the server stops: a server
    // that is slow for as long as a test needs (a time-out, a request cancelled on its way).
    void serveHeld(const std::string& path, std::string body,
                   std::string contentType = "text/plain; charset=utf-8");
    void releaseHeld();

    // Binds to 127.0.0.1 on a free port and starts answering. False when no port could be bound.
    bool start();
    void stop();
    // Answers again on the same port after stop() (false when the port could not be bound again).
    bool restart();

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(const std::string& path = "/") const;
    // The same server reached under another host name that resolves to loopback ("localhost"), which
    // the engine treats as another origin.
    std::string urlWithHost(const std::string& host, const std::string& path = "/") const;

private:
    bool listen();

    // The held answers' gate; shared with their handlers, which may outlive a stop().
    struct Held {
        std::mutex mutex;
        std::condition_variable released;
        bool open = false;
    };
    std::shared_ptr<Held> m_held = std::make_shared<Held>();
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = -1;
};

} // namespace portico::support
