#pragma once
// One WebSocket to the database server with the protocol's transport duties (internal):
// handshake, framing, keep-alive, dead-peer detection and reconnecting with back-off.

#include "platform/tree/ConnectionOptions.h"
#include "platform/tree/FrameCodec.h"

#include <nlohmann/json.hpp>

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <functional>

namespace quorrel::tree::detail {

// Lives on one thread; the handlers run there, from the event loop.
class WireConnection {
public:
    struct Handlers {
        std::function<void()> ready;                          // hello received
        std::function<void()> lost;                           // a ready connection ended
        std::function<void(const nlohmann::json& data)> data; // one data-layer message
    };

    WireConnection(const QUrl& serverUrl, const ConnectionOptions& options, Handlers handlers);
    ~WireConnection();

    // Opens the first socket; later ones open by themselves after drops.
    void start();
    [[nodiscard]] bool isReady() const { return _ready; }
    // Sends {"t":"d","d":data}. Precondition: isReady().
    void sendData(const nlohmann::json& data);
    // Sent as "Authorization: Bearer" when the next socket opens.
    void setBearerToken(const QString& token) { _bearerToken = token; }
    [[nodiscard]] qint64 serverTimeOffsetMs() const { return _serverTimeOffsetMs; }

private:
    void open();
    void handleFrame(const QString& frame);
    void handleMessage(const QString& text);
    void handleControl(const nlohmann::json& control);
    void handleClosed();
    void sendFrames(const QString& message);
    void noteReceived();
    void noteSent();
    [[nodiscard]] QUrl socketUrl() const;

    QUrl _serverUrl;
    ConnectionOptions _options;
    Handlers _handlers;
    QWebSocket _socket;
    FrameAssembler _assembler;
    QTimer _reconnectTimer;
    QTimer _idleTimer;
    QTimer _deadPeerTimer;
    QElapsedTimer _sinceAttempt;
    QElapsedTimer _sinceReady;
    std::chrono::milliseconds _backoff;
    QString _bearerToken;
    QString _sessionId;
    qint64 _serverTimeOffsetMs = 0;
    bool _ready = false;
    bool _stopping = false;
    bool _closeHandled = true;
};

} // namespace quorrel::tree::detail
