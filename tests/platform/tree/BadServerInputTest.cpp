// A server that sends malformed frames and unexpected shapes: each costs a log line and the
// waiting caller an error, never the app, and the connection stays usable.

#include "TreeClientFixture.h"

#include <QDateTime>
#include <QWebSocket>
#include <QWebSocketServer>

#include <vector>

using nlohmann::json;
using namespace quorrel::tree;
using namespace quorrel::tree::testing;

namespace {

// Speaks just enough of the protocol to accept one client: the hello, then whatever the test
// sends. Keeps the requests the client made.
class ScriptedServer {
public:
    ScriptedServer() : _server(QStringLiteral("scripted"), QWebSocketServer::NonSecureMode)
    {
        EXPECT_TRUE(_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&_server, &QWebSocketServer::newConnection, &_server, [this] {
            _client = _server.nextPendingConnection();
            QObject::connect(_client, &QWebSocket::textMessageReceived, _client, [this](const QString& text) {
                const json message = json::parse(text.toStdString(), nullptr, false);
                if (message.is_object() && message.value("t", "") == "d") requests.push_back(message["d"]);
            });
            send(json{{"t", "c"},
                      {"d", {{"t", "h"},
                             {"d", {{"ts", QDateTime::currentMSecsSinceEpoch()}, {"v", "5"}, {"h", "127.0.0.1"},
                                    {"s", "session"}}}}}}
                     .dump());
        });
    }

    [[nodiscard]] QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(_server.serverPort())); }
    void send(const std::string& frame) { _client->sendTextMessage(QString::fromStdString(frame)); }
    void sendBinary() { _client->sendBinaryMessage(QByteArray("\x00\x01", 2)); }
    void reply(const json& request, const json& body) { send(json{{"t", "d"}, {"d", {{"r", request["r"]}, {"b", body}}}}.dump()); }

    // The next request with `action` the client sent, once it has arrived.
    json awaitRequest(const std::string& action)
    {
        std::optional<json> found;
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
        return found.value_or(json::object());
    }

    std::vector<json> requests;

private:
    QWebSocketServer _server;
    QWebSocket* _client = nullptr;
    std::size_t _taken = 0;
};

class BadServerInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        client = std::make_unique<Database>(server.url(), testOptions());
        ASSERT_TRUE(waitUntil([&] { return client->isConnected(); }));
    }

    ScriptedServer server;
    std::unique_ptr<Database> client;
};

} // namespace

TEST_F(BadServerInputTest, JunkIsSkippedAndAnUnreadableReplyFailsItsCaller)
{
    auto unreadable = client->reference("groups/g1").getValue();
    const json firstGet = server.awaitRequest("g");
    const char* junk[] = {
        "not json",
        "[1,2]",
        R"({"t":"d"})",
        R"({"t":"x","d":{}})",
        R"({"t":"d","d":"text"})",
        R"({"t":"c","d":{"t":"zz"}})",
        R"({"t":"c","d":"text"})",
        R"({"t":"d","d":{"r":"one","b":{"s":"ok"}}})",
        R"({"t":"d","d":{"r":999,"b":{"s":"ok"}}})",
        R"({"t":"d","d":{"a":"d","b":{"p":7,"d":1}}})",
        R"({"t":"d","d":{"a":"m","b":{"p":"/groups","d":"not an object"}}})",
        R"({"t":"d","d":{"a":42}})",
        R"({"t":"d","d":{"a":"ac","b":"text"}})",
        "2", "{\"t\":\"d\",", "broken]",  // a count frame whose segments do not join into JSON
    };
    for (const char* frame : junk) server.send(frame);
    server.sendBinary();
    server.reply(firstGet, "not an object");

    const auto failed = await(std::move(unreadable));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, "bad_response");

    // The connection is still in step: the next get gets its own answer.
    auto readable = client->reference("groups/g2").getValue();
    server.reply(server.awaitRequest("g"), {{"s", "ok"}, {"d", {{"Name", "Dos"}}}});
    EXPECT_EQ(await(std::move(readable)).value(), json({{"Name", "Dos"}}));
    EXPECT_TRUE(client->isConnected());
}

TEST_F(BadServerInputTest, PushesOfUnexpectedShapesLeaveTheListenerWorking)
{
    ChildRecorder seen;
    client->reference("groups").onChildAdded(seen.callback());
    const json listen = server.awaitRequest("q");
    server.send(R"({"t":"d","d":{"a":"d","b":{"p":"/groups","d":{"g1":{"Name":"Uno"}}}}})");
    server.reply(listen, {{"s", "ok"}, {"d", json::object()}});
    ASSERT_TRUE(seen.waitFor(1));

    for (const char* frame : {
             R"({"t":"d","d":{"a":"d","b":{"p":"/groups"}}})",             // no data
             R"({"t":"d","d":{"a":"d","b":{"p":"/groups/a.b","d":1}}})",   // a key the tree cannot hold
             R"({"t":"d","d":{"a":"m","b":{"p":"/groups","d":{"$x/y":1}}}})",
             R"({"t":"d","d":{"a":"zz","b":{}}})",
         })
        server.send(frame);
    server.send(R"({"t":"d","d":{"a":"m","b":{"p":"/groups","d":{"g2":{"Name":"Dos"}}}}})");
    ASSERT_TRUE(seen.waitFor(2));
    EXPECT_EQ(seen.reports, (std::vector<std::string>{R"(g1={"Name":"Uno"})", R"(g2={"Name":"Dos"})"}));
}
