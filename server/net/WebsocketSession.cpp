#include "server/net/WebsocketSession.h"

#include "common/Log.h"
#include "server/net/DatabaseConnection.h"

namespace quorrel::server::net {

namespace {
constexpr std::string_view kBearerPrefix = "Bearer ";
// A close we start must be over by then, answered or not.
constexpr std::chrono::seconds kCloseDeadline{5};
} // namespace

WebsocketSession::WebsocketSession(tcp::socket&& socket, SharedState& state)
    : _executor(socket.get_executor()), _closeDeadline(_executor), _ws(std::in_place, std::move(socket)), _state(state),
      _assembler(state.limits().maxMessageBytes)
{
    beast::error_code ignored;
    // The overload with an error code keeps the constructor from throwing if the peer is already
    // gone.
    auto endpoint = beast::get_lowest_layer(*_ws).socket().remote_endpoint(ignored);
    _remoteAddress = endpoint.address().to_string();
}

WebsocketSession::~WebsocketSession()
{
    // Does nothing after a normal end; it covers a session destroyed before it got that far.
    _state.leave(this);
    dropQueueLocked(); // nothing else can hold the lock now
}

void WebsocketSession::run(BeastRequest request)
{
    if (auto it = request.find(bhttp::field::authorization); it != request.end()) {
        auto value = std::string_view(it->value().data(), it->value().size());
        if (value.substr(0, kBearerPrefix.size()) == kBearerPrefix) {
            _bearerToken = std::string(value.substr(kBearerPrefix.size()));
        }
    }
    if (auto it = request.find(bhttp::field::host); it != request.end()) {
        _host = std::string(it->value());
    }
    // The WebSocket layer has its own timeouts, set below; Beast needs the timer of the TCP stream
    // off so that the two do not interfere.
    beast::get_lowest_layer(*_ws).expires_never();
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = kCloseDeadline; // also bounds the closing handshake
    // Beast pings after half the idle time without traffic and drops a peer that never answers.
    timeout.idle_timeout = _state.limits().idleTimeout;
    timeout.keep_alive_pings = true;
    _ws->set_option(timeout);
    _ws->read_message_max(_state.limits().maxMessageBytes);
    _ws->set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(bhttp::field::server, "quorrel-server"); }));
    _ws->async_accept(request, beast::bind_front_handler(&WebsocketSession::onAccept, shared_from_this()));
}

void WebsocketSession::onAccept(beast::error_code error)
{
    if (error) {
        log::debug("websocket upgrade failed: " + error.message());
        return;
    }
    // Joining waits for the finished handshake, so a refused client can be told why with a close
    // code. `_connection` is then still null, which the closing path has to allow for.
    if (!_state.join(this, weak_from_this(), _remoteAddress)) {
        log::warning("refusing a database connection from " + _remoteAddress
                     + ": connection limit reached or server stopping");
        closeNow(websocket::close_code::try_again_later);
        return;
    }
    // The session holds the connection and the connection holds these callbacks, so a strong
    // pointer in them would be a cycle that keeps both alive. Calls that come after the session is
    // gone are dropped.
    std::weak_ptr<WebsocketSession> weak = weak_from_this();
    _connection = DatabaseConnection::create(_state, weak_from_this(), {_remoteAddress, _host, _bearerToken},
                                             [weak](std::function<void()> call) {
                                                 if (auto self = weak.lock()) {
                                                     asio::post(self->_executor, std::move(call));
                                                 }
                                             });
    _connection->setCapacityCallback([weak] {
        if (auto self = weak.lock()) {
            self->resumeReading();
        }
    });
    _connection->start();
    watch();
    readNext();
}

// Looks at the stream every five seconds and finishes the session when two looks in a row find it
// not open, so a stuck closing handshake ends after five to ten seconds. The wait holds the
// session alive. `closeNow` rearms the same timer, which aborts this wait and puts a fixed
// deadline in its place.
void WebsocketSession::watch()
{
    // Beast fails a connection (a protocol error from the peer) by closing it and reading until
    // the peer closes too; a peer that keeps sending never does, so that is bounded here.
    _closeDeadline.expires_after(kCloseDeadline);
    _closeDeadline.async_wait([self = shared_from_this()](beast::error_code error) {
        // `_finished` is tested first because the stream may already be destroyed.
        if (error || self->_finished) {
            return;
        }
        if (!self->_ws->is_open()) {
            if (self->_seenClosing) {
                self->finish();
                return;
            }
            self->_seenClosing = true;
        }
        self->watch();
    });
}

void WebsocketSession::readNext()
{
    if (_finished) {
        return;
    }
    if (!_connection->acceptingInput()) {
        _reading = false; // resumed by the capacity callback once acknowledgements catch up
        // While paused, no read holds the session, so it holds itself until `resumeReading` or
        // `finish` lets go.
        _selfWhilePaused = shared_from_this();
        return;
    }
    _reading = true;
    _ws->async_read(_buffer, beast::bind_front_handler(&WebsocketSession::onRead, shared_from_this()));
}

void WebsocketSession::resumeReading()
{
    asio::post(_executor, [self = shared_from_this()] {
        self->_selfWhilePaused.reset();
        // A resume can arrive while a read is still outstanding, and Beast allows just one read at
        // a time.
        if (!self->_reading) {
            self->readNext();
        }
    });
}

void WebsocketSession::onRead(beast::error_code error, std::size_t)
{
    _reading = false;
    if (_finished) {
        return;
    }
    if (error) {
        if (error == websocket::error::message_too_big) {
            log::warning("closing database connection from " + _remoteAddress + ": message too large");
        } else if (error != websocket::error::closed && error != asio::error::operation_aborted) {
            log::debug("database connection from " + _remoteAddress + " ended: " + error.message());
        }
        finish();
        return;
    }
    if (!_ws->got_text()) {
        log::warning("closing database connection from " + _remoteAddress + ": binary frame");
        _buffer.consume(_buffer.size());
        closeNow(websocket::close_code::bad_payload);
        return;
    }
    std::string frame = beast::buffers_to_string(_buffer.data());
    // Emptied before the frame is handled, since async_read appends to what the buffer still
    // holds.
    _buffer.consume(_buffer.size());
    switch (_assembler.feed(frame)) {
    case FrameAssembler::Outcome::Message: _connection->onMessage(std::move(_assembler.message())); break;
    case FrameAssembler::Outcome::TooLarge:
        log::warning("closing database connection from " + _remoteAddress + ": message too large");
        closeNow(websocket::close_code::too_big);
        return;
    case FrameAssembler::Outcome::Pending:
    case FrameAssembler::Outcome::KeepAlive: break;
    }
    readNext();
}

// Queues all frames of a message under one lock, so frames of two messages do not mix. `_writing`
// stays true from here until `writeNext` finds the queue empty, so concurrent senders start one
// chain of writes, not several. After a close has begun, the message is dropped silently.
void WebsocketSession::send(std::string message)
{
    auto frames = splitOutgoing(std::move(message));
    bool startWriting = false;
    {
        std::lock_guard lock(_queueMutex);
        if (_closing) {
            return;
        }
        std::size_t added = 0;
        for (auto& frame : frames) {
            added += frame.size();
            _queue.push_back(std::move(frame));
        }
        _queuedBytes += added;
        _state.addUnsent(*this, static_cast<std::ptrdiff_t>(added));
        if (_queuedBytes > _state.limits().maxOutgoingQueueBytes) {
            // A peer that does not read would make us buffer without bound; drop it.
            log::warning("closing database connection from " + _remoteAddress + ": outgoing queue limit exceeded");
            dropAndCloseLocked();
            return;
        }
        startWriting = !_writing;
        _writing = true;
    }
    // Must come after the lock is released: this session may be the one holding the most, and
    // `shedUnsent` takes `_queueMutex` itself.
    _state.enforceUnsentLimit();
    if (startWriting) {
        asio::post(_executor, [self = shared_from_this()] { self->writeNext(); });
    }
}

// Takes one frame per call; `onWrite` calls it again, which keeps the queue's order and one write
// at a time. Bytes stop counting as unsent when they are handed to the stream, not when the write
// completes.
void WebsocketSession::writeNext()
{
    if (_finished) {
        return;
    }
    std::string frame;
    {
        std::lock_guard lock(_queueMutex);
        if (_queue.empty()) {
            // Clearing `_writing` under the lock means a send that comes next sees it and starts a
            // new chain. With a close pending, `frame` stays empty instead, which is the sign to
            // close.
            if (!_pendingClose) {
                _writing = false;
                return;
            }
        } else {
            frame = std::move(_queue.front());
            _queue.pop_front();
            _queuedBytes -= frame.size();
            _state.addUnsent(*this, -static_cast<std::ptrdiff_t>(frame.size()));
        }
    }
    if (frame.empty()) {
        startClose();
        return;
    }
    // The write only refers to these bytes, so the handler shares ownership to keep them alive
    // until it completes.
    auto buffer = std::make_shared<std::string>(std::move(frame));
    _ws->text(true);
    _ws->async_write(asio::buffer(*buffer),
                     [self = shared_from_this(), buffer](beast::error_code error, std::size_t bytes) {
                         self->onWrite(error, bytes);
                     });
}

void WebsocketSession::onWrite(beast::error_code error, std::size_t)
{
    if (error) {
        finish();
        return;
    }
    writeNext();
}

void WebsocketSession::shedUnsent()
{
    std::lock_guard lock(_queueMutex);
    if (_queuedBytes > 0) {
        dropAndCloseLocked();
    }
}

// Needs `_queueMutex` held. Gives the bytes back to the shared total before zeroing the count, so
// a repeated call subtracts 0.
void WebsocketSession::dropQueueLocked()
{
    _state.addUnsent(*this, -static_cast<std::ptrdiff_t>(_queuedBytes));
    _queue.clear();
    _queuedBytes = 0;
}

// Needs `_queueMutex` held. Closes the socket without a closing handshake, because a close frame
// would wait behind a write that a peer not reading can block. Outstanding reads and writes then
// fail, and their handlers call `finish`.
void WebsocketSession::dropAndCloseLocked()
{
    _closing = true;
    dropQueueLocked();
    asio::post(_executor, [self = shared_from_this()] {
        if (!self->_finished) {
            beast::error_code ignored;
            beast::get_lowest_layer(*self->_ws).socket().close(ignored);
        }
    });
}

void WebsocketSession::close()
{
    asio::post(_executor, [self = shared_from_this()] { self->closeNow(websocket::close_code::normal); });
}

void WebsocketSession::shutdown()
{
    asio::post(_executor, [self = shared_from_this()] { self->closeNow(websocket::close_code::going_away); });
}

// Starts an orderly close, or leaves it to the running chain of writes. With one write under way
// and three frames queued, the three still go out and then the close, as far as the deadline
// allows. The first code given is the one sent, and later calls do not extend the deadline.
void WebsocketSession::closeNow(websocket::close_code code)
{
    if (_finished) {
        return;
    }
    if (!_pendingClose) {
        // Beast's operations can wait for each other for good (a read failing the connection, say
        // on invalid UTF-8, while our close or write waits for that read), so a close we start
        // has a deadline.
        _closeDeadline.expires_after(kCloseDeadline);
        _closeDeadline.async_wait([self = shared_from_this()](beast::error_code error) {
            if (!error) {
                self->finish();
            }
        });
    }
    {
        std::lock_guard lock(_queueMutex);
        _closing = true;
        if (!_pendingClose) {
            _pendingClose = code;
        }
        if (_writing) {
            return; // the close follows the last queued write (a close is itself a write)
        }
        // Claims the write chain for the close, so that no send or second close can start another
        // one beside it.
        _writing = true;
    }
    startClose();
}

void WebsocketSession::startClose()
{
    if (_finished || !_ws->is_open()) {
        finish();
        return;
    }
    _ws->async_close(*_pendingClose, [self = shared_from_this()](beast::error_code) { self->finish(); });
}

void WebsocketSession::finish()
{
    if (_finished) {
        return;
    }
    // Set before the stream goes: handlers that still arrive test this flag before they touch
    // `_ws`.
    _finished = true;
    _selfWhilePaused.reset();
    {
        std::lock_guard lock(_queueMutex);
        _closing = true;
        dropQueueLocked();
    }
    // The aborted wait releases the reference to the session that its handler holds.
    _closeDeadline.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(*_ws).socket().close(ignored);
    // Destroying the stream drops any operation of it still waiting, and the session it holds.
    asio::post(_executor, [self = shared_from_this()] { self->_ws.reset(); });
    runDisconnectOperations();
}

void WebsocketSession::runDisconnectOperations()
{
    if (!_connection) {
        _state.leave(this);
        return;
    }
    // A few batches wait for the disk at a time: other connections' writes queue behind no more
    // than those, and a slow disk still gets a queue to work through. The slot is held until the
    // last batch is written, so a graceful stop waits for them.
    constexpr int kBatchesUnwritten = 8;
    while (_disconnectOperationsLeft && _disconnectBatchesUnwritten < kBatchesUnwritten) {
        ++_disconnectBatchesUnwritten;
        _disconnectOperationsLeft = _connection->onClosed([self = shared_from_this()] {
            asio::post(self->_executor, [self] {
                --self->_disconnectBatchesUnwritten;
                self->runDisconnectOperations();
            });
        });
    }
    if (!_disconnectOperationsLeft && _disconnectBatchesUnwritten == 0)
        _state.leave(this);
}

} // namespace quorrel::server::net
