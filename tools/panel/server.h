// The panel's HTTP server (Boost.Beast on Asio): one thread, one session per
// connection, event streams as Server-Sent Events, a sampling timer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "panel.h"

namespace kmc::panel {

class Server {
public:
    // Binds `host`:`port` (port 0: any free port); throws with the reason
    // when it cannot.
    Server(const std::string& host, uint16_t port);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    uint16_t port() const;
    bool loopback() const;
    // Serves until stop(); `on_signal` runs on the server's thread at
    // Ctrl-C or SIGTERM (POSIX).
    void run(Panel& panel, const std::function<void()>& on_signal);
    // From the server's thread: stop accepting, end run().
    void stop();
    // From any thread: runs `f` on the server's thread.
    void post(std::function<void()> f);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace kmc::panel
