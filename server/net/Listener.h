#pragma once
// Accepts TCP connections on one address and starts an HttpSession, on its own strand, for each.
// Thread-safe: `stop` may be called from any thread.

#include "server/net/Beast.h"
#include "server/net/SharedState.h"

#include <memory>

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

    asio::io_context& _io;
    tcp::acceptor _acceptor;
    SharedState& _state;
    std::uint16_t _port = 0;
};

} // namespace quorrel::server::net
