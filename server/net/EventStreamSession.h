#pragma once
// REST listening: `GET /<path>.json` with `Accept: text/event-stream`. Sends `put` with the
// current data, then `put`/`patch` for every change, `keep-alive` at intervals, `auth_revoked`
// when the token expires, and `cancel` when the rules refuse the location; then closes.
// Event data is `{"path": <relative path>, "data": <value>}`.
//
// Runs on its own strand; events are queued from engine sinks (any thread) with the same bounded
// queue as WebSockets. A client that goes away frees its listener at once. A stream whose token is
// revoked (a password change, a disabled account) ends with `auth_revoked` as on expiry.

#include "server/http/HttpMessage.h"
#include "server/net/Beast.h"
#include "server/net/IdentityWatch.h"
#include "server/net/SharedState.h"
#include "server/tree/ListenerEvent.h"

#include <deque>
#include <memory>
#include <mutex>

namespace quorrel::server::net {

class EventStreamSession : public std::enable_shared_from_this<EventStreamSession>,
                           public Closable,
                           public IdentityHolder {
public:
    EventStreamSession(tcp::socket&& socket, SharedState& state);
    ~EventStreamSession() override;

    void run(http::HttpRequest request);
    void shutdown() override;
    void shedUnsent() override;
    void recheckIdentity() override;

private:
    void start(const http::HttpRequest& request);
    void refuse(const http::HttpResponse& response);
    void queue(std::string chunk, bool closeAfter = false);
    void onEvent(const tree::ListenerEvent& event);
    void writeNext();
    void watchPeer();
    void scheduleKeepAlive();
    void finish();
    void dropAndFinishLocked();

    beast::tcp_stream _stream;
    SharedState& _state;
    SharedState::LiveObject _live{_state};
    asio::steady_timer _keepAlive;
    asio::steady_timer _expiry;
    std::uint64_t _connection;
    std::string _path;
    std::string _token; // strand only: the credential of a signed-in stream
    std::array<char, 256> _peerBuffer{};
    bool _listening = false; // strand only
    bool _finished = false;  // strand only

    std::mutex _mutex; // guards the members below
    std::deque<std::string> _queue;
    std::size_t _queuedBytes = 0;
    bool _writing = false;
    bool _closeAfterQueue = false;
    bool _closed = false;
};

} // namespace quorrel::server::net
