/*
 * Runs the accept loop: `acceptNext` starts one accept, and `onAccept` hands the socket to a new
 * HttpSession and calls `acceptNext` again, or goes through `pauseAfter` when resources have run
 * out. Handlers run on the acceptor's strand, which guards the episode fields without a lock, and
 * each holds a shared pointer that keeps the listener alive. The object must therefore be owned by
 * a `shared_ptr` before `run` or `stop` is called.
 */
#include "server/net/Listener.h"

#include "common/Log.h"
#include "server/net/HttpSession.h"

#include <cerrno>
#include <stdexcept>

namespace quorrel::server::net {

// The timer shares the acceptor's strand, so its handler cannot run alongside an accept's.
Listener::Listener(asio::io_context& io, tcp::endpoint endpoint, SharedState& state)
    : _io(io), _acceptor(asio::make_strand(io)), _pause(_acceptor.get_executor()), _state(state)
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
    // Read back from the socket, since with port 0 the system picks one.
    _port = _acceptor.local_endpoint().port();
}

void Listener::run()
{
    asio::dispatch(_acceptor.get_executor(), [self = shared_from_this()] { self->acceptNext(); });
}

void Listener::stop()
{
    asio::dispatch(_acceptor.get_executor(), [self = shared_from_this()] {
        beast::error_code ignored;
        // Closing aborts a pending accept, and the cancel below ends a pause. A handler already
        // queued by then sees the closed acceptor and does not go on.
        self->_acceptor.close(ignored);
        self->_pause.cancel();
    });
}

void Listener::acceptNext()
{
    // The new socket gets a strand of its own, so sessions can run in parallel with each other and
    // with accepting.
    _acceptor.async_accept(asio::make_strand(_io), beast::bind_front_handler(&Listener::onAccept, shared_from_this()));
}

namespace {

constexpr std::chrono::milliseconds kFirstPause{10};
constexpr std::chrono::milliseconds kLongestPause{1000};

// Failures that another try at once cannot fix: they last until something is freed.
bool outOfResources(const beast::error_code& error)
{
    return error == asio::error::no_descriptors || error == asio::error::no_buffer_space
        || error == asio::error::no_memory || error.value() == ENFILE;
}

} // namespace

void Listener::onAccept(beast::error_code error, tcp::socket socket)
{
    if (error == asio::error::operation_aborted || !_acceptor.is_open()) {
        return;
    }
    if (error && outOfResources(error)) {
        pauseAfter(error);
        return;
    }
    // Any outcome but exhaustion ends the episode, even an accept that failed for another reason.
    if (_failures > 0) {
        auto lasted =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - _episodeStart);
        log::warning("accepting connections again after " + std::to_string(_failures) + " failed accepts (" + _failure
                     + ") in " + std::to_string(lasted.count()) + " ms");
        _failures = 0;
        _pauseLength = std::chrono::milliseconds(0);
    }
    if (error) {
        // A connection reset before we took it and the like: nothing to wait for.
        log::debug("accept failed: " + error.message());
    } else {
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        std::make_shared<HttpSession>(std::move(socket), _state)->run();
    }
    acceptNext();
}

void Listener::pauseAfter(const beast::error_code& error)
{
    if (_failures++ == 0) {
        _episodeStart = std::chrono::steady_clock::now();
        _failure = error.message();
        log::warning("accept failed: " + _failure + "; pausing new connections until resources are freed");
    }
    // Pauses run 10, 20, 40 and so on to 640 ms, then stay at 1000, as 1280 is capped.
    _pauseLength = _pauseLength.count() == 0 ? kFirstPause : std::min(_pauseLength * 2, kLongestPause);
    _pause.expires_after(_pauseLength);
    _pause.async_wait([self = shared_from_this()](beast::error_code waited) {
        if (!waited && self->_acceptor.is_open()) {
            self->acceptNext();
        }
    });
}

} // namespace quorrel::server::net
