/*
 * Owns the I/O threads and the state they share, and takes the server through its life: `bind`
 * opens the listener, `run` starts accepting and the threads, `stop` winds both down. `bind` must
 * come before `run`, which needs the listener it creates. Stopping waits for the sessions while
 * the threads still run, and only then halts the io_context.
 */
#include "server/net/NetServer.h"

#include "common/Log.h"
#include "server/net/Listener.h"
#include "server/net/SharedState.h"

#include <thread>
#include <vector>

namespace quorrel::server::net {

struct NetServer::Impl {
    // At least one thread, or no handler would ever run.
    Impl(Services services, NetLimits limits, unsigned threads)
        : state(std::move(services), limits), ioThreads(std::max(1u, threads))
    {
    }

    // Declared first so it outlives the handlers the io_context destroys (they hold sessions).
    SharedState state;
    asio::io_context io;
    // Keeps `io.run()` from returning while no work is pending.
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
    unsigned ioThreads;
    std::shared_ptr<Listener> listener;
    std::vector<std::thread> threads;
    bool stopped = false;
};

NetServer::NetServer(Services services, NetLimits limits, unsigned ioThreads)
    : _impl(std::make_unique<Impl>(std::move(services), limits, ioThreads))
{
}

NetServer::~NetServer() { stop(); }

std::uint16_t NetServer::bind(const std::string& host, std::uint16_t port)
{
    beast::error_code error;
    auto address = asio::ip::make_address(host, error);
    if (error) {
        // A host name rather than an address: resolve it once.
        tcp::resolver resolver(_impl->io);
        auto results = resolver.resolve(host, std::to_string(port), error);
        if (error || results.empty()) {
            throw std::runtime_error("cannot resolve listen host \"" + host + "\"");
        }
        // The first result is taken; the others are not tried.
        address = results.begin()->endpoint().address();
    }
    _impl->listener = std::make_shared<Listener>(_impl->io, tcp::endpoint(address, port), _impl->state);
    return _impl->listener->port();
}

void NetServer::run()
{
    _impl->listener->run();
    for (unsigned i = 0; i < _impl->ioThreads; ++i) {
        _impl->threads.emplace_back([this] { _impl->io.run(); });
    }
}

NetStats NetServer::stats() const { return _impl->state.stats(); }

void NetServer::stop()
{
    // After an explicit stop, the destructor's call ends here.
    if (_impl->stopped) {
        return;
    }
    _impl->stopped = true;
    if (_impl->listener) {
        _impl->listener->stop();
    }
    // Closing the sockets runs each connection's onDisconnect operations, which are writes too.
    _impl->state.shutdownAll();
    auto deadline = std::chrono::steady_clock::now() + _impl->state.limits().shutdownTimeout;
    // The I/O threads must still be running during this wait, as they are what finishes the
    // sessions.
    while (_impl->state.sessionCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (auto left = _impl->state.sessionCount(); left > 0) {
        log::warning("stopping with " + std::to_string(left) + " connections still open");
    }
    _impl->work.reset();
    // Needed before the joins: a thread inside `io.run()` returns only when the context is stopped
    // or out of work.
    _impl->io.stop();
    for (auto& thread : _impl->threads) {
        thread.join();
    }
    _impl->threads.clear();
    _impl->state.joinBlockingPool();
}

} // namespace quorrel::server::net
