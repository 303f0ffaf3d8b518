/*
 * Serves one HTTP request as an open-ended text/event-stream fed by an engine listener. run moves
 * to the stream's executor and joins the shared state, and start queues the header and registers
 * the listener. Events may come from other threads: they enter through queue under _mutex, and
 * writeNext sends them one chunk at a time on the executor. The bytes in the queue are also
 * counted in the shared state, so each change to _queuedBytes is paired with addUnsent. The ways a
 * session ends lead to finish, which does its work once.
 */
#include "server/net/EventStreamSession.h"

#include "common/Log.h"
#include "common/TreePath.h"
#include "server/net/ErrorReply.h"
#include "server/net/HttpConversion.h"
#include "server/net/Identification.h"
#include "server/net/RestRequest.h"
#include "server/tree/Engine.h"

namespace quorrel::server::net {

using nlohmann::json;

namespace {

// Tag for a filtering query's listener; each stream has its own connection id, so one is enough.
constexpr std::int64_t kStreamTag = 1;
// A listen hash no value has, so the engine always sends the current data (even null) first.
constexpr const char* kNoCachedData = "-";

// The empty line ends the event, and `data` must be a single line. Unindented JSON satisfies this,
// since line breaks inside strings are escaped.
std::string eventText(std::string_view name, const std::string& data)
{
    return "event: " + std::string(name) + "\ndata: " + data + "\n\n";
}

// With /rooms listened to and /rooms/x/name changed, the result names x/name below /rooms. A path
// that does not parse or lies outside the listened one is returned as it came.
std::string relativePath(const std::string& listened, const std::string& changed)
{
    auto base = common::TreePath::parse(listened);
    auto path = common::TreePath::parse(changed);
    if (!base || !path || !base->isAncestorOrSelf(*path)) {
        return changed;
    }
    return base->relativeTo(*path).toString();
}

} // namespace

EventStreamSession::EventStreamSession(tcp::socket&& socket, SharedState& state)
    : _stream(std::move(socket)), _state(state), _keepAlive(_stream.get_executor()), _expiry(_stream.get_executor()),
      _connection(state.nextConnectionId())
{
}

// Returns the bytes of a session that ends without finish. After finish the count is zero, so
// nothing is subtracted twice.
EventStreamSession::~EventStreamSession()
{
    _state.leave(this);
    _state.addUnsent(*this, -static_cast<std::ptrdiff_t>(_queuedBytes));
}

void EventStreamSession::run(http::HttpRequest request)
{
    asio::dispatch(_stream.get_executor(), [self = shared_from_this(), request = std::move(request)] {
        beast::error_code ignored;
        // If the peer is already gone, the error is ignored and a default address is used instead
        // of an exception being thrown.
        auto address = self->_stream.socket().remote_endpoint(ignored).address().to_string();
        if (!self->_state.join(self.get(), self->weak_from_this(), address)) {
            self->refuse(errorResponse(ErrorKind::Unavailable, "server busy"));
            return;
        }
        self->start(request);
    });
}

// The order matters: header, listener, then timers and the peer watch. Only a failure before the
// header is queued can still be answered with an HTTP error status.
void EventStreamSession::start(const http::HttpRequest& request)
{
    std::string error;
    bool unauthorized = false;
    auto target = readRestTarget(_state.services(), request, error, unauthorized);
    if (!target) {
        refuse(errorResponse(unauthorized ? ErrorKind::Unauthorized : ErrorKind::BadRequest, error));
        return;
    }
    _path = target->path;
    // The header goes first; events queued by the listen below follow it.
    queue("HTTP/1.1 200 OK\r\nServer: quorrel-server\r\nContent-Type: text/event-stream\r\n"
          "Cache-Control: no-cache\r\nConnection: close\r\nAccess-Control-Allow-Origin: *\r\n\r\n");
    tree::ListenRequest listen;
    listen.path = _path;
    listen.query = target->query;
    if (listen.query && listen.query->filters()) {
        listen.tag = kStreamTag;
    }
    listen.clientHash = kNoCachedData;
    // The engine's sink holds the session weakly, so a registered listener does not keep it alive.
    std::weak_ptr<EventStreamSession> weak = weak_from_this();
    server::Status status;
    _state.applyOrder().run([&](ApplyOrder::Step) {
        status = _state.services().engine->listen(_connection, target->identity, listen,
                                                  [weak](const tree::ListenerEvent& event) {
                                                      if (auto self = weak.lock()) {
                                                          self->onEvent(event);
                                                      }
                                                  });
    });
    if (!status.ok()) {
        // The 200 header is already queued, so a refusal has to travel as an event, after which
        // the stream closes.
        queue(eventText("cancel",
                        json(status.code == server::StatusCode::PermissionDenied ? "Permission denied" : status.message)
                            .dump(-1, ' ', false, json::error_handler_t::replace)),
              true);
        return;
    }
    // Tells finish that the engine has a listener to drop; a refused listen leaves it false.
    _listening = true;
    if (target->identity.kind == tree::Identity::Kind::User && _state.services().identityWatch) {
        // The token is kept only when someone will ask for a recheck; recheckIdentity ignores a
        // session without one. The watch gets no expiry because the timer below handles it.
        _token = restToken(request);
        _state.services().identityWatch->watch(target->identity.uid, std::nullopt, weak_from_this());
    }
    scheduleKeepAlive();
    if (target->expiresAtMs) {
        auto left = std::chrono::milliseconds(*target->expiresAtMs - _state.services().engine->serverTimeMs());
        // A token that expired 2000 ms ago gives -2000, raised to 0, so the timer fires at once.
        _expiry.expires_after(std::max(left, std::chrono::milliseconds(0)));
        _expiry.async_wait([self = shared_from_this()](beast::error_code error) {
            if (!error) {
                self->queue(eventText("auth_revoked", "\"credential is no longer valid\""), true);
            }
        });
    }
    watchPeer();
}

void EventStreamSession::refuse(const http::HttpResponse& response)
{
    // The response is shared with the handler because it must live until the asynchronous write
    // ends.
    auto beastResponse = std::make_shared<bhttp::response<bhttp::string_body>>(toBeastResponse(response, 11, false));
    bhttp::async_write(_stream, *beastResponse,
                       [self = shared_from_this(), beastResponse](beast::error_code, std::size_t) { self->finish(); });
}

// May run on the thread that applies a write, so it only formats and queues. A merge becomes
// "patch", any other kind "put".
void EventStreamSession::onEvent(const tree::ListenerEvent& event)
{
    json data = {{"path", relativePath(_path, event.path)}, {"data", event.data}};
    bool merge = event.kind == tree::ListenerEvent::Kind::Merge;
    queue(eventText(merge ? "patch" : "put", data.dump(-1, ' ', false, json::error_handler_t::replace)));
}

// Callable from any thread. Once a chunk with `closeAfter` is accepted, later chunks are dropped,
// so that chunk is the last the client sees.
void EventStreamSession::queue(std::string chunk, bool closeAfter)
{
    bool start = false;
    {
        std::lock_guard lock(_mutex);
        if (_closed || _closeAfterQueue) {
            return;
        }
        _queuedBytes += chunk.size();
        _state.addUnsent(*this, static_cast<std::ptrdiff_t>(chunk.size()));
        _queue.push_back(std::move(chunk));
        _closeAfterQueue = closeAfter;
        // Checked after the new chunk is counted, so dropping the queue takes exactly the counted
        // bytes back. The chunk being written has already left the count.
        if (_queuedBytes > _state.limits().maxOutgoingQueueBytes) {
            log::warning("closing an event stream: outgoing queue limit exceeded");
            dropAndFinishLocked();
            return;
        }
        // A write loop is started only if none is running; two loops would mix their chunks on the
        // socket.
        start = !_writing;
        _writing = true;
    }
    // Called without _mutex, because shedUnsent takes that lock and this session may be the one to
    // be shed.
    _state.enforceUnsentLimit();
    if (start) {
        asio::post(_stream.get_executor(), [self = shared_from_this()] { self->writeNext(); });
    }
}

void EventStreamSession::writeNext()
{
    // On the heap and held by the handler, since the buffer must stay valid until the write
    // completes.
    auto chunk = std::make_shared<std::string>();
    {
        std::lock_guard lock(_mutex);
        if (_queue.empty()) {
            // Cleared under the same lock that saw the empty queue, so a chunk queued right
            // afterwards starts a new loop instead of being left behind.
            _writing = false;
            if (_closeAfterQueue) {
                asio::post(_stream.get_executor(), [self = shared_from_this()] { self->finish(); });
            }
            return;
        }
        *chunk = std::move(_queue.front());
        _queue.pop_front();
        _queuedBytes -= chunk->size();
        _state.addUnsent(*this, -static_cast<std::ptrdiff_t>(chunk->size()));
    }
    asio::async_write(_stream.socket(), asio::buffer(*chunk),
                      [self = shared_from_this(), chunk](beast::error_code error, std::size_t) {
                          if (error) {
                              self->finish();
                          } else {
                              self->writeNext();
                          }
                      });
}

// The pending read is how a disconnect is noticed while there is nothing to write. Bytes that do
// arrive are discarded.
void EventStreamSession::watchPeer()
{
    // The client sends nothing more; a completed read means it closed (or misbehaves).
    _stream.socket().async_read_some(asio::buffer(_peerBuffer),
                                     [self = shared_from_this()](beast::error_code error, std::size_t) {
                                         if (error) {
                                             self->finish();
                                         } else {
                                             self->watchPeer();
                                         }
                                     });
}

void EventStreamSession::scheduleKeepAlive()
{
    _keepAlive.expires_after(_state.limits().eventStreamKeepAlive);
    _keepAlive.async_wait([self = shared_from_this()](beast::error_code error) {
        // Cancelling the timer gives an error, but a handler already waiting to run gets none;
        // _finished stops that one.
        if (!error && !self->_finished) {
            self->queue(eventText("keep-alive", "null"));
            self->scheduleKeepAlive();
        }
    });
}

// A session with nothing queued is left running, as ending it would free no memory.
void EventStreamSession::shedUnsent()
{
    std::lock_guard lock(_mutex);
    if (_queuedBytes > 0) {
        dropAndFinishLocked();
    }
}

// The caller holds _mutex. finish takes the same lock and belongs on the executor, so it is posted
// rather than called.
void EventStreamSession::dropAndFinishLocked()
{
    _closed = true;
    _state.addUnsent(*this, -static_cast<std::ptrdiff_t>(_queuedBytes));
    _queue.clear();
    _queuedBytes = 0;
    asio::post(_stream.get_executor(), [self = shared_from_this()] { self->finish(); });
}

void EventStreamSession::recheckIdentity()
{
    asio::post(_stream.get_executor(), [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || self->_finished || self->_token.empty()) {
            return;
        }
        auto identification = identify(self->_state.services(), self->_token);
        if (!identification.identity) {
            log::info("ending an event stream: " + identification.refusal);
            // Emptied so that another recheck does not look up the refused token again.
            self->_token.clear();
            self->queue(eventText("auth_revoked", "\"credential is no longer valid\""), true);
        }
    });
}

// Chunks still queued when finish runs are discarded.
void EventStreamSession::shutdown()
{
    asio::post(_stream.get_executor(), [self = shared_from_this()] { self->finish(); });
}

void EventStreamSession::finish()
{
    if (_finished) {
        return;
    }
    _finished = true;
    {
        std::lock_guard lock(_mutex);
        // Set before the engine is told, so events that arrive in between are dropped by queue.
        _closed = true;
        _state.addUnsent(*this, -static_cast<std::ptrdiff_t>(_queuedBytes));
        _queue.clear();
        _queuedBytes = 0;
    }
    if (_listening) {
        // Must run without _mutex: a thread delivering an event holds the apply-order lock and
        // then takes _mutex in queue, so the opposite order here could deadlock.
        _state.applyOrder().run([&](ApplyOrder::Step) { _state.services().engine->connectionClosed(_connection); });
    }
    // Cancelled timers and the closed socket complete their pending handlers with an error, and
    // those handlers then release their hold on the session.
    _keepAlive.cancel();
    _expiry.cancel();
    _state.leave(this);
    beast::error_code ignored;
    _stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    _stream.socket().close(ignored);
}

} // namespace quorrel::server::net
