#pragma once
// Accepts TCP connections on one address and starts an HttpSession, on its own strand, for each.
// Thread-safe: `stop` may be called from any thread.
//
// When accepting fails for want of resources (out of file descriptors, of memory), the pending
// connection stays in the backlog and every retry would fail at once: the listener pauses instead,
// twice as long after each failure up to a second, while the open connections are served as usual,
// and accepts again once a descriptor is free. One warning starts such an episode and one line
// with the count of failed accepts ends it.

#include "server/net/Beast.h"
#include "server/net/SharedState.h"

#include <chrono>
#include <memory>
#include <string>

namespace quorrel::server::net {

class Listener : public std::enable_shared_from_this<Listener> {
public:
    // Binds at once; throws std::runtime_error when the address cannot be used.
    Listener(asio::io_context& io, tcp::endpoint endpoint, SharedState& state);

    [[nodiscard]] std::uint16_t port() const { return _port; }
    void run();
    void stop();

private:
    void acceptNext();
    void onAccept(beast::error_code error, tcp::socket socket);
    void pauseAfter(const beast::error_code& error);

    asio::io_context& _io;
    tcp::acceptor _acceptor;
    asio::steady_timer _pause;
    SharedState& _state;
    std::uint16_t _port = 0;
    // The current episode of failed accepts (acceptor's strand only).
    std::size_t _failures = 0;
    std::chrono::milliseconds _pauseLength{0};
    std::chrono::steady_clock::time_point _episodeStart;
    std::string _failure;
};

} // namespace quorrel::server::net
