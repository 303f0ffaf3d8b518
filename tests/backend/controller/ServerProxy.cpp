/*
 * Relays bytes between each test client and the server, and on request counts reads, cuts
 * connections or keeps answers back. Every accepted connection gets its own socket to the server
 * and its own parsing state, shared by the socket handlers. Client bytes pass through
 * ClientStream, which finds request heads and later text frames; the read numbers noted there let
 * ServerStream pick out the matching answers. Kept answers wait as closures in the proxy's lists
 * until a release method runs them. A hold, cut or withheld path affects only traffic that arrives
 * after it is set.
 */
#include "ServerProxy.h"

#include <QPointer>
#include <QTcpSocket>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace quorrel::test {

namespace {

// One WebSocket frame: its bytes as sent, its opcode and its unmasked payload.
struct Frame {
    // Kept with header and mask intact, so that a frame can be passed on byte for byte after its
    // payload has been examined.
    QByteArray raw;
    int opcode = 0;
    QByteArray payload;
};

// Takes the first whole frame off `buffer`; none while it holds only part of one.
std::optional<Frame> takeFrame(QByteArray& buffer)
{
    if (buffer.size() < 2)
        return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(buffer.constData());
    const int opcode = data[0] & 0x0f;
    const bool masked = (data[1] & 0x80) != 0;
    // Seven bits hold lengths up to 125. The value 126 means the real length is in the next two
    // bytes, 127 in the next eight, high byte first: 0x01 0x2C gives 300.
    std::uint64_t length = data[1] & 0x7f;
    qsizetype offset = 2;
    if (length == 126) {
        if (buffer.size() < 4)
            return std::nullopt;
        length = (std::uint64_t(data[2]) << 8) | data[3];
        offset = 4;
    } else if (length == 127) {
        if (buffer.size() < 10)
            return std::nullopt;
        length = 0;
        for (int i = 0; i < 8; ++i)
            length = (length << 8) | data[2 + i];
        offset = 10;
    }
    const qsizetype maskOffset = offset;
    // A masked frame, as clients send, has a four-byte key between the length and the payload; a
    // server's frames have none.
    if (masked)
        offset += 4;
    // Nothing has been removed from the buffer yet, so the caller can append more bytes and try
    // the same frame again.
    if (static_cast<std::uint64_t>(buffer.size()) < static_cast<std::uint64_t>(offset) + length)
        return std::nullopt;
    // A masked frame with a 5-byte payload has offset 2 + 4 = 6 and a size of 11.
    const qsizetype size = offset + static_cast<qsizetype>(length);
    Frame frame{buffer.left(size), opcode, buffer.mid(offset, static_cast<qsizetype>(length))};
    // The key is read from the buffer, so unmasking has to come before the frame is removed.
    if (masked)
        for (qsizetype i = 0; i < frame.payload.size(); ++i)
            frame.payload[i] = static_cast<char>(frame.payload[i] ^ buffer[maskOffset + (i % 4)]);
    buffer.remove(0, size);
    return frame;
}

// Follows the server's side of a connection upgraded to the WebSocket: the upgrade's answer head,
// then the frames. Hands on each piece as it is complete; `withhold` picks the text frames to keep back.
class ServerStream {
public:
    template <typename Withhold, typename Forward, typename Keep>
    void feed(const QByteArray& bytes, Withhold withhold, Forward forward, Keep keep)
    {
        _buffer += bytes;
        // The answer head isn't a frame and must be passed on before frame parsing starts. Frames
        // that arrived in the same read stay in the buffer for the loop below.
        if (!_pastHead) {
            const auto end = _buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            forward(_buffer.left(end + 4));
            _buffer.remove(0, end + 4);
            _pastHead = true;
        }
        while (auto frame = takeFrame(_buffer)) {
            // Only text frames are offered to `withhold`; control, binary and continuation frames
            // go straight through.
            if (frame->opcode == 0x1 && withhold(frame->payload))
                keep(std::move(frame->raw));
            else
                forward(frame->raw);
        }
    }

private:
    QByteArray _buffer;
    bool _pastHead = false;
};

// The request number of a read of `path` in a client's text frame.
std::optional<long long> readNumber(const QByteArray& payload, const std::string& path)
{
    // With exceptions turned off, text that isn't JSON gives a discarded value, which fails the
    // is_object test below.
    const auto message = nlohmann::json::parse(payload.toStdString(), nullptr, false);
    if (!message.is_object() || message.value("t", "") != "d" || !message["d"].is_object())
        return std::nullopt;
    const auto& data = message["d"];
    if (data.value("a", "") != "g" || !data.contains("b") || !data["b"].is_object() || !data.contains("r")
        || !data["r"].is_number_integer())
        return std::nullopt;
    // The slash is added here, so `path` must come without one. For "messages/-Abc", a frame with
    // "t":"d" whose "d" holds "r":7, "a":"g" and "p":"/messages/-Abc" under "b" returns 7.
    if (data["b"].value("p", std::string()) != "/" + path)
        return std::nullopt;
    return data["r"].get<long long>();
}

// Whether a server's text frame answers one of `numbers`.
bool answersOneOf(const QByteArray& payload, const std::set<long long>& numbers)
{
    const auto message = nlohmann::json::parse(payload.toStdString(), nullptr, false);
    if (!message.is_object() || message.value("t", "") != "d" || !message["d"].is_object())
        return false;
    const auto& data = message["d"];
    // An answer repeats the number of its request in "r"; messages the server sends unasked carry
    // none and don't match.
    return data.contains("r") && data["r"].is_number_integer() && numbers.contains(data["r"].get<long long>());
}

// Follows the client's side of one connection: HTTP request heads until an upgrade, then the
// WebSocket frames.
class ClientStream {
public:
    // Takes the bytes the client sent; calls `onHead` with each complete HTTP request head and
    // `onText` with each unmasked WebSocket text frame. Bodies are skipped by their length.
    template <typename OnHead, typename OnText>
    void feed(const QByteArray& bytes, OnHead onHead, OnText onText)
    {
        _buffer += bytes;
        while (!_upgraded) {
            // A body can span several reads. With 10 bytes announced and 4 received, 6 stay due
            // and parsing waits; otherwise body text could be taken for a request head.
            if (_bodyLeft > 0) {
                const qsizetype skipped = std::min<qsizetype>(_bodyLeft, _buffer.size());
                _buffer.remove(0, skipped);
                _bodyLeft -= skipped;
                if (_bodyLeft > 0)
                    return;
            }
            const auto end = _buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = _buffer.left(end);
            _buffer.remove(0, end + 4);
            onHead(head);
            // Header names ignore case, so the searches run on a lower-case copy while `onHead`
            // gets the original.
            const QByteArray lower = head.toLower();
            if (lower.contains("upgrade: websocket")) {
                _upgraded = true;
                break;
            }
            const auto length = lower.indexOf("content-length:");
            if (length >= 0) {
                const auto lineEnd = lower.indexOf("\r\n", length);
                // 15 is the length of "content-length:". `head` was cut before its final blank
                // line, so a last header has no line end, and -1 then takes the rest.
                _bodyLeft = lower.mid(length + 15, lineEnd < 0 ? -1 : lineEnd - length - 15).trimmed().toLongLong();
            }
        }
        // Bytes that followed the upgrade request in the same read are still in the buffer and are
        // parsed here as frames.
        while (const auto frame = takeFrame(_buffer))
            if (frame->opcode == 0x1)
                onText(frame->payload);
    }
    // Becomes true on the client's request, before the server has answered, so the answer head
    // already goes through ServerStream.
    [[nodiscard]] bool upgraded() const { return _upgraded; }

private:
    QByteArray _buffer;
    bool _upgraded = false;
    qint64 _bodyLeft = 0;
};

} // namespace

ServerProxy::ServerProxy(std::uint16_t serverPort) : _serverPort(serverPort)
{
    connect(&_listener, &QTcpServer::newConnection, this, &ServerProxy::accept);
    // Port 0 lets the system choose a free port, which url() then reports; without a listener no
    // test could run, so failure ends the process.
    if (!_listener.listen(QHostAddress::LocalHost, 0))
        qFatal("ServerProxy: cannot listen on loopback");
}

std::string ServerProxy::url() const { return "http://127.0.0.1:" + std::to_string(_listener.serverPort()); }

int ServerProxy::reads(const std::string& path) const
{
    // Drops a leading slash just as countFrom does, so both spellings find the same counter.
    const auto found = _reads.find(path.starts_with('/') ? path.substr(1) : path);
    return found == _reads.end() ? 0 : found->second;
}

void ServerProxy::accept()
{
    // One newConnection signal may stand for several waiting clients, so the queue is emptied.
    while (QTcpSocket* client = _listener.nextPendingConnection()) {
        // The client socket owns the server socket, so deleting the client frees both.
        auto* server = new QTcpSocket(client);
        auto stream = std::make_shared<ClientStream>();
        auto pending = std::make_shared<QByteArray>();             // what the client sent before the server answered
        auto held = std::make_shared<std::optional<QByteArray>>(); // the server's answers, while held back
        auto serverStream = std::make_shared<ServerStream>();
        auto withheldNumbers = std::make_shared<std::set<long long>>(); // reads whose answers are withheld
        connect(server, &QTcpSocket::connected, client, [server, pending] {
            server->write(*pending);
            pending->clear();
        });
        connect(client, &QTcpSocket::readyRead, this, [this, client, server, stream, pending, held, withheldNumbers] {
            const QByteArray bytes = client->readAll();
            // An engaged `held`, even with no bytes in it, means this connection is being held;
            // testing it first keeps the connection from being listed twice.
            if (!_hold.isEmpty() && !*held && bytes.contains(_hold)) {
                *held = QByteArray();
                // The QPointer turns null if the client goes away before the release, and the
                // stored bytes are then dropped.
                _held.push_back([client = QPointer<QTcpSocket>(client), held] {
                    if (client)
                        client->write(**held);
                    held->reset();
                });
            }
            bool cut = false;
            // Parsing comes before forwarding: a cut must be decided before these bytes go on, and
            // a read's number must be known before its answer can arrive.
            stream->feed(
                bytes,
                [this, &cut](const QByteArray& head) { cut = cut || (!_cutOff.isEmpty() && head.contains(_cutOff)); },
                [this, withheldNumbers](const QByteArray& text) {
                    countFrom(text);
                    if (!_withholdPath.empty())
                        if (const auto number = readNumber(text, _withholdPath))
                            withheldNumbers->insert(*number);
                });
            if (cut) {
                server->abort();
                client->abort();
                return;
            }
            // Bytes sent before the server connection is up are collected in order and written by
            // the connected handler.
            if (server->state() == QAbstractSocket::ConnectedState)
                server->write(bytes);
            else
                *pending += bytes;
        });
        connect(server, &QTcpSocket::readyRead, client,
                [this, client, server, held, stream, serverStream, withheldNumbers] {
                    // While held, all of the server's bytes are collected unparsed, whether they
                    // are HTTP or frames.
                    if (*held) {
                        **held += server->readAll();
                        return;
                    }
                    if (!stream->upgraded()) {
                        client->write(server->readAll());
                        return;
                    }
                    serverStream->feed(
                        server->readAll(),
                        [withheldNumbers](const QByteArray& text) { return answersOneOf(text, *withheldNumbers); },
                        [client](const QByteArray& bytes) { client->write(bytes); },
                        [this, client](QByteArray frame) {
                            // Stores the frame with its own client, so one release can serve
                            // several connections in the order their answers came.
                            _withheld.push_back([client = QPointer<QTcpSocket>(client), frame] {
                                if (client)
                                    client->write(frame);
                            });
                        });
                });
        connect(server, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        // A connection that can't be made reports an error without ever having connected, so
        // disconnected alone wouldn't close the client.
        connect(server, &QTcpSocket::errorOccurred, client, [client] { client->disconnectFromHost(); });
        // deleteLater waits for the event loop, because the client is still emitting this signal.
        connect(client, &QTcpSocket::disconnected, client, [client, server] {
            server->disconnectFromHost();
            client->deleteLater();
        });
        server->connectToHost(QHostAddress::LocalHost, _serverPort);
    }
}

void ServerProxy::releaseWithheld()
{
    _withholdPath.clear();
    // The list is emptied before the closures run, so withheld() is already 0 and each answer is
    // written once.
    for (const auto& release : std::exchange(_withheld, {}))
        release();
}

void ServerProxy::releaseHeld()
{
    _hold.clear();
    for (const auto& release : std::exchange(_held, {}))
        release();
}

void ServerProxy::countFrom(const QByteArray& payload)
{
    const auto message = nlohmann::json::parse(payload.toStdString(), nullptr, false);
    if (!message.is_object() || message.value("t", "") != "d")
        return;
    const auto& data = message["d"];
    if (!data.is_object() || data.value("a", "") != "g" || !data.contains("b") || !data["b"].is_object())
        return;
    const auto& path = data["b"]["p"];
    if (!path.is_string())
        return;
    std::string key = path.get<std::string>();
    // A path seen for the first time starts at zero, so "/messages/-Abc" gives "messages/-Abc" a
    // count of 1.
    ++_reads[key.starts_with('/') ? key.substr(1) : key];
}

} // namespace quorrel::test
