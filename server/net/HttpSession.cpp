/*
 * Runs one HTTP connection as a loop: readNext() reads a request, onRead() routes it, reply()
 * writes the answer, and onWrite() either reads again or closes. Upgrade requests for the
 * WebSocket path and event-stream requests leave the loop, and the socket moves to a session of
 * another type. The handlers hold shared references, so the session lives as long as an operation
 * or a routed request is pending.
 */
#include "server/net/HttpSession.h"

#include "common/Log.h"
#include "server/net/ErrorReply.h"
#include "server/net/EventStreamSession.h"
#include "server/net/HttpConversion.h"
#include "server/net/Router.h"
#include "server/net/WebsocketSession.h"

namespace quorrel::server::net {

HttpSession::HttpSession(tcp::socket&& socket, SharedState& state) : _stream(std::move(socket)), _state(state)
{
    beast::error_code ignored;
    _remoteAddress = _stream.socket().remote_endpoint(ignored).address().to_string();
}

HttpSession::~HttpSession()
{
    // False when joining failed or when the socket was handed over, as the place in the shared
    // state has then already been given up.
    if (_joined) {
        _state.leave(this);
    }
}

void HttpSession::run()
{
    asio::dispatch(_stream.get_executor(), [self = shared_from_this()] {
        self->_joined = self->_state.join(self.get(), self->weak_from_this(), self->_remoteAddress);
        if (!self->_joined) {
            self->closeSocket();
            return;
        }
        self->readNext();
    });
}

void HttpSession::shutdown()
{
    asio::post(_stream.get_executor(), [self = shared_from_this()] { self->closeSocket(); });
}

void HttpSession::readNext()
{
    // A Beast parser handles a single message, so each request gets a new one. _buffer is kept,
    // because it may already hold the first bytes of the next request.
    _parser.emplace();
    _parser->body_limit(_state.limits().maxHttpBodyBytes);
    _stream.expires_after(_state.limits().httpReadTimeout);
    bhttp::async_read(_stream, _buffer, *_parser, beast::bind_front_handler(&HttpSession::onRead, shared_from_this()));
}

void HttpSession::onRead(beast::error_code error, std::size_t)
{
    if (error == bhttp::error::end_of_stream) {
        closeSocket();
        return;
    }
    if (error == bhttp::error::body_limit) {
        // The rest of the body is still unread, so the connection cannot carry another request and
        // is closed after the reply.
        reply(toBeastResponse(errorResponse(ErrorKind::TooLarge, "request body too large"), 11, false));
        return;
    }
    if (error) {
        if (error != beast::error::timeout && error != asio::error::operation_aborted) {
            log::debug("HTTP connection from " + _remoteAddress + " ended: " + error.message());
        }
        closeSocket();
        return;
    }
    BeastRequest request = _parser->release();
    if (websocket::is_upgrade(request)) {
        std::string_view target(request.target().data(), request.target().size());
        // The raw target is compared without its query, so "/.ws?v=5" matches.
        if (target.substr(0, target.find('?')) == "/.ws") {
            // This session gives up its place before the new one joins, and clearing _joined keeps
            // the destructor from leaving a second time.
            _state.leave(this);
            _joined = false;
            std::make_shared<WebsocketSession>(_stream.release_socket(), _state)->run(std::move(request));
            return;
        }
        reply(toBeastResponse(errorResponse(ErrorKind::NotFound, "not found"), request.version(), false));
        return;
    }
    auto plain = toHttpRequest(request, _remoteAddress);
    bool keepAlive = request.keep_alive() && !_state.stopping();
    unsigned version = request.version();
    if (!plain) {
        reply(toBeastResponse(errorResponse(ErrorKind::BadRequest, "malformed request target"), version, false));
        return;
    }
    if (wantsEventStream(*plain)) {
        _state.leave(this);
        _joined = false;
        _stream.expires_never();
        std::make_shared<EventStreamSession>(_stream.release_socket(), _state)->run(std::move(*plain));
        return;
    }
    _stream.expires_never(); // a write may wait for its durable commit; the reply bounds it
    // The reply holds the session: while a write waits for its commit no socket operation does.
    route(_state, std::move(*plain), [self = shared_from_this(), version, keepAlive](http::HttpResponse response) {
        auto beastResponse = toBeastResponse(response, version, keepAlive);
        // The answer may come from another thread, so the reply is posted back to the stream's
        // executor, where the socket is used.
        asio::post(self->_stream.get_executor(), [self, beastResponse = std::move(beastResponse)]() mutable {
            self->reply(std::move(beastResponse));
        });
    });
}

void HttpSession::reply(bhttp::response<bhttp::string_body> response)
{
    // async_write does not copy the message, so the member keeps it alive until onWrite() resets
    // it. The keep-alive flag is bound separately as a plain value.
    _response = std::make_shared<bhttp::response<bhttp::string_body>>(std::move(response));
    // Sets a deadline again after expires_never(), so a client that stops reading cannot hold the
    // connection open.
    _stream.expires_after(_state.limits().httpReadTimeout);
    bhttp::async_write(_stream, *_response,
                       beast::bind_front_handler(&HttpSession::onWrite, shared_from_this(), _response->keep_alive()));
}

void HttpSession::onWrite(bool keepAlive, beast::error_code error, std::size_t)
{
    _response.reset();
    // Stopping is checked again because shutdown may have begun while the request was being
    // served.
    if (error || !keepAlive || _state.stopping()) {
        closeSocket();
        return;
    }
    readNext();
}

void HttpSession::closeSocket()
{
    // Errors are ignored because the peer may already be gone, or the socket may have been closed
    // by an earlier call.
    beast::error_code ignored;
    _stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    _stream.socket().close(ignored);
}

} // namespace quorrel::server::net
