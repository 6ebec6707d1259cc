#include "support/LoopbackServer.h"

#include <chrono>
#include <filesystem>

namespace portico::support {

LoopbackServer::LoopbackServer() {
    // The wait for a connection's first request is also the keep-alive time: at 0 a request that
    // reaches a busy machine more than 10 ms after the connect is dropped unread. Clients close their
    // connections after each request, so a short wait does not hold the workers up at stop().
    m_server.set_keep_alive_timeout(2);
    m_server.set_read_timeout(1, 0);
}

LoopbackServer::~LoopbackServer() {
    stop();
}

bool LoopbackServer::mount(const std::string& mountPoint, const std::string& directory) {
    if (!std::filesystem::is_directory(directory)) return false;
    return m_server.set_mount_point(mountPoint, directory);
}

void LoopbackServer::serve(const std::string& path, std::string body, std::string contentType) {
    m_server.Get(path, [body = std::move(body), contentType = std::move(contentType)](
                           const httplib::Request&, httplib::Response& res) {
        res.set_content(body, contentType.c_str());
    });
}

void LoopbackServer::serveHeld(const std::string& path, std::string body, std::string contentType) {
    m_server.Get(path, [held = m_held, body = std::move(body), contentType = std::move(contentType)](
                           const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(held->mutex);
        // A minute at most: a test that forgets to release must not keep the server from stopping.
        held->released.wait_for(lock, std::chrono::minutes(1), [&] { return held->open; });
        res.set_content(body, contentType.c_str());
    });
}

void LoopbackServer::releaseHeld() {
    {
        std::lock_guard lock(m_held->mutex);
        m_held->open = true;
    }
    m_held->released.notify_all();
}

bool LoopbackServer::start() {
    if (m_thread.joinable()) return true;
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0) return false;
    return listen();
}

bool LoopbackServer::restart() {
    if (m_thread.joinable()) return true;
    if (m_port <= 0 || !m_server.bind_to_port("127.0.0.1", m_port)) return false;
    return listen();
}

bool LoopbackServer::listen() {
    // The socket listens from here on; connections wait in the backlog until the thread accepts.
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // Stopping before the thread has entered its accept loop would leave it running; wait for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!m_server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_server.is_running();
}

void LoopbackServer::stop() {
    if (!m_thread.joinable()) return;
    releaseHeld();
    m_server.stop();
    m_thread.join();
}

std::string LoopbackServer::url(const std::string& path) const {
    return urlWithHost("127.0.0.1", path);
}

std::string LoopbackServer::urlWithHost(const std::string& host, const std::string& path) const {
    return "http://" + host + ":" + std::to_string(m_port) + path;
}

} // namespace portico::support
