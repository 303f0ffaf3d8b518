/*
 * Keeps one WebSocket to the server alive and passes its data messages to the owner. open() starts
 * an attempt, the server's hello makes the connection ready, and handleClosed() ends it and
 * schedules the next attempt after a randomized back-off. Incoming frames go through the
 * assembler, then to handleMessage(), which separates control traffic from data. Two timers watch
 * for silence: the idle timer sends a probe, and the dead-peer timer aborts the socket when
 * nothing comes back, which leads to the same reconnect path.
 */
#include "platform/tree/WireConnection.h"

#include "common/Log.h"

#include <QDateTime>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <algorithm>

namespace quorrel::tree::detail {

namespace {

// Cuts at 120 UTF-16 units and then adds the ellipsis; a text of exactly 120 is left whole.
std::string excerpt(const QString& text)
{
    constexpr qsizetype kMax = 120;
    return (text.size() > kMax ? text.left(kMax) + QStringLiteral("…") : text).toStdString();
}

} // namespace

WireConnection::WireConnection(const QUrl& serverUrl, const ConnectionOptions& options, Handlers handlers)
    : _serverUrl(serverUrl), _options(options), _handlers(std::move(handlers)), _backoff(options.initialBackoff)
{
    _reconnectTimer.setSingleShot(true);
    _idleTimer.setSingleShot(true);
    _deadPeerTimer.setSingleShot(true);
    QObject::connect(&_reconnectTimer, &QTimer::timeout, &_socket, [this] { open(); });
    QObject::connect(&_idleTimer, &QTimer::timeout, &_socket, [this] {
        // The protocol's keep-alive; the server does not answer it, so a WebSocket ping checks
        // that the peer is still there.
        _socket.sendTextMessage(QStringLiteral("0"));
        _socket.ping();
        _deadPeerTimer.start(_options.deadPeerTimeout);
    });
    QObject::connect(&_deadPeerTimer, &QTimer::timeout, &_socket, [this] {
        log::warning("Database: no answer from the server, reconnecting");
        // Aborting rather than closing, because a closing handshake would wait for a peer that no
        // longer answers.
        _socket.abort();
    });
    QObject::connect(&_socket, &QWebSocket::textMessageReceived, &_socket, [this](const QString& frame) {
        noteReceived();
        handleFrame(frame);
    });
    QObject::connect(&_socket, &QWebSocket::binaryMessageReceived, &_socket, [this](const QByteArray&) {
        noteReceived();
        log::warning("Database: ignored a binary frame from the server");
    });
    QObject::connect(&_socket, &QWebSocket::pong, &_socket, [this] { noteReceived(); });
    QObject::connect(&_socket, &QWebSocket::connected, &_socket, [this] {
        // The hello must follow promptly; a silent server counts as dead.
        _deadPeerTimer.start(_options.deadPeerTimeout);
    });
    QObject::connect(&_socket, &QWebSocket::disconnected, &_socket, [this] { handleClosed(); });
    QObject::connect(&_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &_socket,
                     [this](QAbstractSocket::SocketError) {
                         // A failed connect may end without a disconnected signal.
                         if (_socket.state() == QAbstractSocket::UnconnectedState)
                             handleClosed();
                     });
}

WireConnection::~WireConnection()
{
    // No handler may run while the owner is being destroyed.
    _stopping = true;
    // Without arguments this cuts every connection from the socket's signals, so the abort below
    // cannot reach handleClosed().
    _socket.disconnect();
    _socket.abort();
}

void WireConnection::start() { open(); }

// Keeps the host and port of the configured URL but replaces its path and query; of the given
// query only "ns" survives, taking precedence over the option. https and wss become wss, and any
// other scheme becomes ws.
QUrl WireConnection::socketUrl() const
{
    QUrl url = _serverUrl;
    const QString scheme = url.scheme();
    url.setScheme(scheme == u"https" || scheme == u"wss" ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setPath(QStringLiteral("/.ws"));
    const QUrlQuery given(_serverUrl);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("v"), QStringLiteral("5"));
    // Present once a hello has supplied a session id, so it goes along on reconnects but not on
    // the first attempt.
    if (!_sessionId.isEmpty())
        query.addQueryItem(QStringLiteral("ls"), _sessionId);
    query.addQueryItem(QStringLiteral("ns"),
                       given.hasQueryItem(QStringLiteral("ns")) ? given.queryItemValue(QStringLiteral("ns"))
                                                                : _options.databaseNamespace);
    url.setQuery(query);
    return url;
}

void WireConnection::open()
{
    // Does nothing unless the socket is fully unconnected, so a surplus call cannot disturb an
    // attempt under way.
    if (_stopping || _socket.state() != QAbstractSocket::UnconnectedState)
        return;
    // Drops a message left half received by the previous connection; its remaining frames will
    // never come.
    _assembler.reset();
    // Rearms handleClosed() for this attempt.
    _closeHandled = false;
    _sinceAttempt.start();
    QNetworkRequest request(socketUrl());
    // The token is read at each attempt, so a changed one takes effect in this header at the next
    // connect.
    if (!_bearerToken.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + _bearerToken.toUtf8());
    _socket.open(request);
}

void WireConnection::handleClosed()
{
    // One failure can arrive as both an error and a disconnected signal; the first does the work,
    // so the back-off grows once per attempt.
    if (_closeHandled)
        return;
    _closeHandled = true;
    _idleTimer.stop();
    _deadPeerTimer.stop();
    const bool wasReady = _ready;
    // Cleared before the owner is told, so nothing that runs from `lost` still sees a ready
    // connection.
    _ready = false;
    if (wasReady) {
        log::info("Database: connection lost");
        if (_handlers.lost)
            _handlers.lost();
    }
    if (_stopping)
        return;
    // Only a connection that stayed ready long enough resets the back-off. A server that greets
    // and then drops clients at once keeps facing growing waits.
    if (wasReady && _sinceReady.isValid() && _sinceReady.elapsed() >= _options.backoffResetAfter.count())
        _backoff = _options.initialBackoff;
    // Random wait up to what is left of the back-off since the last attempt, so many clients
    // do not come back at once after a server restart.
    const qint64 left = std::max<qint64>(0, _backoff.count() - _sinceAttempt.elapsed());
    const qint64 delay = left == 0 ? 0 : QRandomGenerator::global()->bounded(left + 1);
    // Grows for the next failure, after this wait was computed from the old value.
    _backoff = std::min(_options.maxBackoff,
                        std::chrono::milliseconds(static_cast<qint64>(_backoff.count() * _options.backoffFactor)));
    _reconnectTimer.start(std::chrono::milliseconds(delay));
}

// Any traffic proves the peer alive. Before the hello only the dead-peer timer is stopped, as
// keep-alives start with readiness.
void WireConnection::noteReceived()
{
    _deadPeerTimer.stop();
    if (_ready)
        _idleTimer.start(_options.keepAliveIdle);
}

void WireConnection::noteSent()
{
    // While an answer is awaited, sending must not restart the idle timer: its next probe could
    // restart the dead-peer timer and postpone noticing a dead peer.
    if (_ready && !_deadPeerTimer.isActive())
        _idleTimer.start(_options.keepAliveIdle);
}

void WireConnection::handleFrame(const QString& frame)
{
    FrameAssembler::Outcome outcome = _assembler.push(frame);
    if (!outcome.error.isEmpty()) {
        log::warning("Database: unreadable frame from the server: " + outcome.error.toStdString());
        // Discards the partial message but keeps the connection, so the next frame starts afresh.
        _assembler.reset();
        return;
    }
    if (outcome.message)
        handleMessage(*outcome.message);
}

void WireConnection::handleMessage(const QString& text)
{
    // Parsing without exceptions gives a discarded value for bad text, which fails the is_object()
    // test below.
    const nlohmann::json message = nlohmann::json::parse(text.toStdString(), nullptr, false);
    // The text may hold record contents: only a debug line shows it.
    if (!message.is_object() || !message.contains("t") || !message.contains("d")) {
        log::warning("Database: unreadable message from the server");
        log::debug("Database: unreadable message: " + excerpt(text));
        return;
    }
    // Data goes to its handler untested, so the owner must supply one; `ready` and `lost` may be
    // left empty.
    if (message["t"] == "c")
        handleControl(message["d"]);
    else if (message["t"] == "d" && message["d"].is_object())
        _handlers.data(message["d"]);
    else {
        log::warning("Database: unreadable message from the server");
        log::debug("Database: unreadable message: " + excerpt(text));
    }
}

void WireConnection::handleControl(const nlohmann::json& control)
{
    const std::string type = control.is_object() ? control.value("t", std::string()) : std::string();
    const nlohmann::json payload = control.is_object() ? control.value("d", nlohmann::json()) : nlohmann::json();
    if (type == "h" && payload.is_object()) {
        // Server minus local time: a stamp of 10500 read at 10000 gives +500, meaning the server
        // is ahead. Network delay is not taken out.
        if (payload.contains("ts") && payload["ts"].is_number())
            _serverTimeOffsetMs = payload["ts"].get<qint64>() - QDateTime::currentMSecsSinceEpoch();
        if (payload.contains("s") && payload["s"].is_string())
            _sessionId = QString::fromStdString(payload["s"].get<std::string>());
        // A repeated hello refreshes the offset and session above but must not announce readiness
        // twice, or the owner would send its queue again.
        if (_ready)
            return;
        // Set before noteReceived(), which starts the idle timer only on a ready connection.
        _ready = true;
        _sinceReady.start();
        noteReceived();
        if (_handlers.ready)
            _handlers.ready();
    } else if (type == "p") {
        sendFrames(QStringLiteral(R"({"t":"c","d":{"t":"o","d":{}}})"));
    } else if (type == "o") {
        // Pong to a health ping; the traffic itself was the point.
    } else if (type == "s") {
        // Unlike the official SDK, keep trying: the app must come back when the server does.
        log::warning("Database: server shutting down: " + payload.dump());
    } else if (type == "e") {
        log::warning("Database: server error: " + payload.dump());
    } else if (type == "r") {
        // Re-targeting to another host is refused: the app only talks to its configured server.
        log::warning("Database: ignored a redirect from the server");
    } else {
        log::warning("Database: unknown control message from the server");
        log::debug("Database: unknown control message: " + control.dump());
    }
}

void WireConnection::sendData(const nlohmann::json& data)
{
    const nlohmann::json message = {{"t", "d"}, {"d", data}};
    // Invalid UTF-8 is replaced instead of making dump() throw.
    sendFrames(QString::fromStdString(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
}

void WireConnection::sendFrames(const QString& message)
{
    // A long message may become several frames; they go out back to back, so no other message gets
    // in between.
    for (const QString& frame : splitMessage(message))
        _socket.sendTextMessage(frame);
    noteSent();
}

} // namespace quorrel::tree::detail
