#include "server/net/Listener.h"

#include "common/Log.h"
#include "server/net/HttpSession.h"

#include <stdexcept>

namespace quorrel::server::net {

Listener::Listener(asio::io_context& io, tcp::endpoint endpoint, SharedState& state)
    : _io(io), _acceptor(asio::make_strand(io)), _state(state)
{
    beast::error_code error;
    auto check = [&](const char* what) {
        if (error) {
            throw std::runtime_error(std::string("cannot ") + what + " " + endpoint.address().to_string() + ":"
                                     + std::to_string(endpoint.port()) + ": " + error.message());
        }
    };
    _acceptor.open(endpoint.protocol(), error);
    check("open");
    _acceptor.set_option(asio::socket_base::reuse_address(true), error);
    check("configure");
    _acceptor.bind(endpoint, error);
    check("bind");
    _acceptor.listen(asio::socket_base::max_listen_connections, error);
    check("listen on");
    _port = _acceptor.local_endpoint().port();
}

void Listener::run() { asio::dispatch(_acceptor.get_executor(), [self = shared_from_this()] { self->acceptNext(); }); }

void Listener::stop()
{
    asio::dispatch(_acceptor.get_executor(), [self = shared_from_this()] {
        beast::error_code ignored;
        self->_acceptor.close(ignored);
    });
}

void Listener::acceptNext()
{
    _acceptor.async_accept(asio::make_strand(_io), beast::bind_front_handler(&Listener::onAccept, shared_from_this()));
}

void Listener::onAccept(beast::error_code error, tcp::socket socket)
{
    if (error == asio::error::operation_aborted || !_acceptor.is_open()) {
        return;
    }
    if (error) {
        // Out of file descriptors and the like: log and keep accepting the others.
        log::warning("accept failed: " + error.message());
    } else {
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        std::make_shared<HttpSession>(std::move(socket), _state)->run();
    }
    acceptNext();
}

} // namespace quorrel::server::net
