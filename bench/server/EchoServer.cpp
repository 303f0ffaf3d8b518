/*
 * Accepts loopback WebSocket connections and sends each message back or on to the other open
 * sessions. acceptNext keeps one accept pending and gives every new socket its own strand, on
 * which the session reads in a loop. Deliveries from the session itself or from its peers are
 * posted to the receiver's strand, so a send queue needs no lock, while the session table is
 * shared between threads and has a mutex. Pending handlers hold the shared_ptr that keeps a
 * session alive. RunEchoServer blocks until a signal stops the io_context.
 */
#include "EchoServer.h"

#include <utility> // before Beast with g++ 12

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace quorrel::bench {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

class EchoSession;

// The open sessions, for relaying.
class EchoHub {
public:
    void join(const std::shared_ptr<EchoSession>& session)
    {
        std::lock_guard lock(_mutex);
        _sessions[session.get()] = session;
    }
    void leave(const EchoSession* session)
    {
        std::lock_guard lock(_mutex);
        _sessions.erase(session);
    }
    // Returns strong references gathered under the lock, so the caller can deliver to them after
    // it is released without a session vanishing midway. Expired sessions are skipped.
    std::vector<std::shared_ptr<EchoSession>> others(const EchoSession* sender)
    {
        std::vector<std::shared_ptr<EchoSession>> found;
        std::lock_guard lock(_mutex);
        found.reserve(_sessions.size());
        for (const auto& [key, session] : _sessions)
            if (key != sender)
                if (auto alive = session.lock())
                    found.push_back(std::move(alive));
        return found;
    }

private:
    std::mutex _mutex;
    // Weak, so that being listed here does not keep a closed session alive.
    std::unordered_map<const EchoSession*, std::weak_ptr<EchoSession>> _sessions;
};

class EchoSession : public std::enable_shared_from_this<EchoSession> {
public:
    EchoSession(tcp::socket socket, EchoHub& hub) : _ws(std::move(socket)), _hub(hub) {}

    void start()
    {
        _ws.async_accept([self = shared_from_this()](beast::error_code error) {
            if (error)
                return;
            // Joined only after the handshake, so no relayed message is written to a stream that
            // is still being accepted.
            self->_hub.join(self);
            self->read();
        });
    }

    // Queues one message; Beast allows one write at a time per stream.
    void deliver(std::shared_ptr<const std::string> message)
    {
        asio::post(_ws.get_executor(), [self = shared_from_this(), message = std::move(message)] {
            self->_queue.push_back(message);
            // A message stays at the front until its write completes, so size 1 means nothing is
            // in flight. A second message makes it 2 and waits for the completion handler.
            if (self->_queue.size() == 1)
                self->writeNext();
        });
    }

private:
    void read()
    {
        _ws.async_read(_buffer, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) {
                self->_hub.leave(self.get());
                return;
            }
            auto message = std::make_shared<const std::string>(beast::buffers_to_string(self->_buffer.data()));
            // async_read appends to the buffer; without this the next message would start with the
            // previous one.
            self->_buffer.consume(self->_buffer.size());
            if (!message->empty() && message->front() == '*') {
                for (const auto& other : self->_hub.others(self.get()))
                    other->deliver(message);
            } else {
                self->deliver(message);
            }
            self->read();
        });
    }

    void writeNext()
    {
        _ws.text(true);
        // asio::buffer only points at the text; the queue's front owns it until the handler pops
        // it.
        _ws.async_write(asio::buffer(*_queue.front()),
                        [self = shared_from_this()](beast::error_code error, std::size_t) {
                            if (error)
                                return;
                            self->_queue.pop_front();
                            if (!self->_queue.empty())
                                self->writeNext();
                        });
    }

    websocket::stream<beast::tcp_stream> _ws;
    beast::flat_buffer _buffer;
    std::deque<std::shared_ptr<const std::string>> _queue;
    EchoHub& _hub;
};

void acceptNext(tcp::acceptor& acceptor, asio::io_context& io, EchoHub& hub)
{
    acceptor.async_accept(asio::make_strand(io), [&acceptor, &io, &hub](beast::error_code error, tcp::socket socket) {
        if (!error) {
            socket.set_option(tcp::no_delay(true));
            std::make_shared<EchoSession>(std::move(socket), hub)->start();
        }
        acceptNext(acceptor, io, hub);
    });
}

} // namespace

void RunEchoServer(std::uint16_t port, unsigned threads)
{
    asio::io_context io(static_cast<int>(threads));
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    acceptor.listen(asio::socket_base::max_listen_connections);
    EchoHub hub;
    acceptNext(acceptor, io, hub);
    asio::signal_set stopSignals(io, SIGTERM, SIGINT);
    stopSignals.async_wait([&io](beast::error_code, int) { io.stop(); });

    // local_endpoint gives the port really bound, also when port 0 was asked for. ChildProcess
    // waits for this line.
    std::fprintf(stderr, "echo listening on http://127.0.0.1:%u\n", unsigned(acceptor.local_endpoint().port()));
    std::fflush(stderr);
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread runs the io_context too.
    for (unsigned i = 1; i < threads; ++i)
        pool.emplace_back([&io] { io.run(); });
    io.run();
    for (auto& thread : pool)
        thread.join();
}

} // namespace quorrel::bench
