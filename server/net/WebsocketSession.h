#pragma once
// One database WebSocket (`/.ws`): reads text frames, reassembles counted segments and hands whole
// messages, in arrival order, to its DatabaseConnection; writes outgoing messages one at a time
// from a bounded queue, split into frames.
//
// Runs on its own strand. `send`/`close`/`shutdown` may be called from any thread. Reading pauses
// while the connection has too many writes waiting for acknowledgement (a flood from one client
// only slows that client), and a peer that does not read is closed once its queue is full.

#include "server/net/Beast.h"
#include "server/net/Framing.h"
#include "server/net/OutgoingChannel.h"
#include "server/net/SharedState.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace quorrel::server::net {

class DatabaseConnection;

class WebsocketSession : public std::enable_shared_from_this<WebsocketSession>,
                         public OutgoingChannel,
                         public Closable {
public:
    WebsocketSession(tcp::socket&& socket, SharedState& state);
    ~WebsocketSession() override;

    // Completes the upgrade of `request` and starts the session.
    void run(BeastRequest request);

    void send(std::string message) override;
    void close() override;
    void shutdown() override;
    void shedUnsent() override;

private:
    void onAccept(beast::error_code error);
    void readNext();
    void onRead(beast::error_code error, std::size_t bytes);
    void resumeReading();
    void writeNext();
    void onWrite(beast::error_code error, std::size_t bytes);
    void closeNow(websocket::close_code code);
    void startClose();
    void finish();
    void watch();
    void runDisconnectOperations();
    void dropQueueLocked();
    void dropAndCloseLocked();

    asio::any_io_executor _executor; // the session's strand
    asio::steady_timer _closeDeadline;
    std::optional<websocket::stream<beast::tcp_stream>> _ws; // gone once finished

    SharedState& _state;
    SharedState::LiveObject _live{_state};
    beast::flat_buffer _buffer;
    FrameAssembler _assembler;
    std::shared_ptr<DatabaseConnection> _connection;
    std::string _bearerToken;
    std::string _remoteAddress;
    std::string _host;
    bool _reading = false;                 // strand only
    bool _finished = false;                // strand only
    bool _seenClosing = false;             // strand only: the watch found the stream closing
    bool _disconnectOperationsLeft = true; // strand only: onDisconnect batches still to run
    int _disconnectBatchesUnwritten = 0;   // strand only: batches run, not yet durable
    // While reading waits for acknowledgements no socket operation holds the session; this does.
    std::shared_ptr<WebsocketSession> _selfWhilePaused; // strand only

    std::mutex _queueMutex; // guards the members below
    std::deque<std::string> _queue;
    std::size_t _queuedBytes = 0;
    bool _writing = false;
    bool _closing = false;
    std::optional<websocket::close_code> _pendingClose;
};

} // namespace quorrel::server::net
