#pragma once
// A stand-in database server for what a real one never sends (malformed frames, odd shapes, a
// missing hello): it accepts clients and sends exactly what the test says.

#include "TreeClientFixture.h"

#include <QDateTime>
#include <QWebSocket>
#include <QWebSocketServer>

#include <optional>
#include <string>
#include <vector>

namespace quorrel::tree::testing {

// Greets each new client with a hello (unless told not to), then sends what the test says to
// the newest one. Keeps every text frame and data request the clients sent, and the address of
// each socket they opened.
class ScriptedServer {
public:
    // `clockAheadMs`: how far the server's clock in the hello is ahead of this machine's.
    explicit ScriptedServer(bool sendHello = true, qint64 clockAheadMs = 0)
        : _server(QStringLiteral("scripted"), QWebSocketServer::NonSecureMode)
    {
        EXPECT_TRUE(_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&_server, &QWebSocketServer::newConnection, &_server, [this, sendHello, clockAheadMs] {
            _client = _server.nextPendingConnection();
            socketUrls.push_back(_client->requestUrl());
            QObject::connect(_client, &QWebSocket::textMessageReceived, _client, [this](const QString& text) {
                frames.push_back(text.toStdString());
                const nlohmann::json message = nlohmann::json::parse(text.toStdString(), nullptr, false);
                if (message.is_object() && message.value("t", "") == "d")
                    requests.push_back(message["d"]);
            });
            if (sendHello)
                send(nlohmann::json{{"t", "c"},
                                    {"d",
                                     {{"t", "h"},
                                      {"d",
                                       {{"ts", QDateTime::currentMSecsSinceEpoch() + clockAheadMs},
                                        {"v", "5"},
                                        {"h", "127.0.0.1"},
                                        {"s", "session-1"}}}}}}
                         .dump());
        });
    }

    [[nodiscard]] QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(_server.serverPort())); }
    void send(const std::string& frame) { _client->sendTextMessage(QString::fromStdString(frame)); }
    void sendBinary() { _client->sendBinaryMessage(QByteArray("\x00\x01", 2)); }
    void reply(const nlohmann::json& request, const nlohmann::json& body)
    {
        send(nlohmann::json{{"t", "d"}, {"d", {{"r", request["r"]}, {"b", body}}}}.dump());
    }
    void closeClient() { _client->close(); }

    // The next request with `action` the client sent, once it has arrived.
    nlohmann::json awaitRequest(const std::string& action)
    {
        std::optional<nlohmann::json> found;
        EXPECT_TRUE(waitUntil([&] {
            for (std::size_t i = _taken; i < requests.size(); ++i) {
                if (requests[i].value("a", "") == action) {
                    found = requests[i];
                    _taken = i + 1;
                    return true;
                }
            }
            return false;
        }));
        return found.value_or(nlohmann::json::object());
    }

    std::vector<std::string> frames;
    std::vector<nlohmann::json> requests;
    std::vector<QUrl> socketUrls;

private:
    QWebSocketServer _server;
    QWebSocket* _client = nullptr;
    std::size_t _taken = 0;
};

} // namespace quorrel::tree::testing
