#pragma once
// One plain HTTP connection: reads requests (bounded body, read timeout), hands WebSocket upgrades
// on `/.ws` to a WebsocketSession and event-stream requests to an EventStreamSession, and answers
// everything else through the router, one response at a time, with keep-alive.
//
// Runs on its own strand; `shutdown` may be called from any thread.

#include "server/net/Beast.h"
#include "server/net/SharedState.h"

#include <memory>
#include <optional>

namespace quorrel::server::net {

class HttpSession : public std::enable_shared_from_this<HttpSession>, public Closable {
public:
    HttpSession(tcp::socket&& socket, SharedState& state);
    ~HttpSession() override;

    void run();
    void shutdown() override;

private:
    void readNext();
    void onRead(beast::error_code error, std::size_t bytes);
    void reply(bhttp::response<bhttp::string_body> response);
    void onWrite(bool keepAlive, beast::error_code error, std::size_t bytes);
    void closeSocket();

    beast::tcp_stream _stream;
    SharedState& _state;
    SharedState::LiveObject _live{_state};
    beast::flat_buffer _buffer;
    std::optional<bhttp::request_parser<bhttp::string_body>> _parser;
    std::shared_ptr<bhttp::response<bhttp::string_body>> _response;
    std::string _remoteAddress;
    bool _joined = false;
};

} // namespace quorrel::server::net
