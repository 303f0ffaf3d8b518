// Every session, however it ends, gives back its connection slot and is destroyed: counted with
// the server's own counters after ending sessions every way a client (or the server) can.

#include "RawDatabaseClient.h"
#include "TestServer.h"
#include "server/app/EmbeddedServer.h"
#include "server/app/ServerConfig.h"
#include "server/net/client/RestClient.h"

// Boost.Asio with g++ 12 needs <utility> first.
#include <utility>

#include <boost/asio.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <thread>

using namespace quorrel::test;
namespace asio = boost::asio;
using nlohmann::json;

namespace {

quorrel::server::app::ServerConfig shortTimeouts()
{
    quorrel::server::app::ServerConfig config;
    config.limits.idleTimeout = std::chrono::seconds(2);
    config.limits.httpReadTimeout = std::chrono::seconds(1);
    config.limits.maxOutgoingQueueBytes = 64 * 1024;
    config.limits.maxInFlightRequests = 4;
    config.limits.maxConnections = 50;
    return config;
}

// A plain TCP connection to the server, for requests no client library would send.
struct RawSocket {
    explicit RawSocket(std::uint16_t port) : socket(io) { socket.connect({asio::ip::make_address("127.0.0.1"), port}); }
    void send(const std::string& bytes) { asio::write(socket, asio::buffer(bytes)); }
    // Reads the response head (after an upgrade request, the 101; frames may follow only then).
    std::string readHead()
    {
        std::string head;
        asio::read_until(socket, asio::dynamic_buffer(head), "\r\n\r\n");
        return head;
    }
    asio::io_context io;
    asio::ip::tcp::socket socket;
};

// One masked client frame (all-zero mask, so the payload goes as it is).
std::string clientFrame(const std::string& payload, unsigned char opcode = 0x81)
{
    std::string frame(1, char(opcode));
    if (payload.size() < 126) {
        frame.push_back(char(0x80 | payload.size()));
    } else {
        frame.push_back(char(0x80 | 126));
        frame.push_back(char(payload.size() >> 8));
        frame.push_back(char(payload.size() & 0xff));
    }
    frame.append(4, '\0');
    return frame + payload;
}

std::string upgradeRequest()
{
    return "GET /.ws?v=5&ns=quorrel HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

class SessionLifetimeTest : public ::testing::Test {
protected:
    SessionLifetimeTest() : server(shortTimeouts()) {}

    // Waits until the server holds no slot and no session object; false (with the counts) if it
    // still does after `timeout`.
    ::testing::AssertionResult allReleased(std::chrono::milliseconds timeout = std::chrono::seconds(8))
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        quorrel::server::net::NetStats stats;
        do {
            stats = server.server().netStats();
            if (stats.usedSlots == 0 && stats.liveObjects == 0) {
                return ::testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < deadline);
        return ::testing::AssertionFailure()
            << stats.usedSlots << " slots and " << stats.liveObjects << " session objects still held";
    }

    quorrel::server::client::RestResponse health()
    {
        return quorrel::server::client::send({"GET", server.url() + "/health", "", {}});
    }

    TestServer server{TestAccess::Permissive};
};

} // namespace

TEST_F(SessionLifetimeTest, DatabaseSessionsEndedEveryWayAreReleased)
{
    const std::string token = server.operatorToken();
    struct Case {
        const char* name;
        std::function<void(RawDatabaseClient&)> end;
    };
    const std::vector<Case> cases = {
        {"client closes", [](RawDatabaseClient& c) { c.close(); }},
        {"peer vanishes", [](RawDatabaseClient&) {}},
        {"malformed message",
         [](RawDatabaseClient& c) {
             c.sendFrame("{not json");
             c.waitClosed();
         }},
        {"binary frame", [](RawDatabaseClient& c) { c.waitClosed(std::chrono::milliseconds(10)); }},
        {"bad token, malformed messages, then invalid UTF-8",
         [](RawDatabaseClient& c) {
             c.authenticate("not-a-token");
             for (int i = 0; i < 5; ++i) {
                 c.sendFrame("{\"t\":\"d\",\"d\":{\"r\":\"x\"}}");
             }
             c.sendFrame(std::string("{\"t\":\"d\",\"d\":\"\xff\xfe\xc3\"}"));
             c.waitClosed();
         }},
        {"invalid UTF-8 straight away", [](RawDatabaseClient& c) { c.sendFrame("\xc3\x28"); }},
        {"message too large",
         [](RawDatabaseClient& c) {
             c.sendFrame("3");
             c.sendFrame(std::string(16000, 'x'));
         }},
        {"listening, then vanishes",
         [&token](RawDatabaseClient& c) {
             c.authenticate(token);
             c.readReply(c.request("q", {{"p", "/sala"}, {"h", ""}}));
             c.request("o", {{"p", "/sala/presente"}, {"d", false}});
         }},
        {"writes in flight past the limit, then vanishes",
         [&token](RawDatabaseClient& c) {
             c.authenticate(token);
             for (int i = 0; i < 50; ++i) {
                 c.request("p", {{"p", "/flood"}, {"d", i}});
             }
         }},
        {"never answers pings (timeout)",
         [](RawDatabaseClient& c) {
             std::this_thread::sleep_for(std::chrono::milliseconds(2500));
             (void)c;
         }},
    };
    for (const auto& c : cases) {
        {
            RawDatabaseClient client(server.port());
            if (std::string(c.name) == "binary frame") {
                // RawDatabaseClient sends text; a binary frame goes through a second stream.
                RawSocket raw(server.port());
                raw.send(upgradeRequest());
                // A masked binary frame of one byte.
                raw.send(std::string("\x82\x81\x00\x00\x00\x00\x01", 7));
            }
            c.end(client);
        }
        EXPECT_TRUE(allReleased()) << c.name;
    }
    EXPECT_EQ(health().status, 200);
}

TEST_F(SessionLifetimeTest, ServerInitiatedClosesAreReleasedEvenWhenThePeerNeverAnswers)
{
    {
        // The server closes (malformed input) while its read is pending; the peer never sends its
        // close frame and never reads.
        RawSocket raw(server.port());
        raw.send(upgradeRequest());
        raw.readHead();
        raw.send(clientFrame("{x"));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(allReleased(std::chrono::seconds(10))) << "peer holds its socket open";
    }
    {
        // The server's close waits for its pending read while that read fails the connection
        // (invalid UTF-8); the peer stays alive, sending pings, and never answers the close.
        RawSocket raw(server.port());
        raw.send(upgradeRequest());
        raw.readHead();
        raw.send(clientFrame(R"({"t":"d","d":{"r":1,"a":"auth","b":{"cred":"not-a-token"}}})"));
        for (int i = 0; i < 3; ++i) {
            raw.send(clientFrame(R"({"t":"d","d":{"r":"x"}})"));
        }
        raw.send(clientFrame("\"\xff\xfe\""));
        bool released = false;
        for (int tick = 0; tick < 40 && !released; ++tick) {
            boost::system::error_code ignored;
            asio::write(raw.socket, asio::buffer(clientFrame("", 0x89)), ignored);
            released = allReleased(std::chrono::milliseconds(250));
        }
        EXPECT_TRUE(released) << "close and failing read waiting for each other";
    }
    {
        // Bytes that are no WebSocket frame (unmasked): Beast fails the connection and waits for
        // the peer to close, which keeps sending instead.
        RawSocket raw(server.port());
        raw.send(upgradeRequest());
        raw.readHead();
        raw.send(std::string("\x81\x02{x", 4));
        bool released = false;
        for (int tick = 0; tick < 60 && !released; ++tick) {
            boost::system::error_code ignored;
            asio::write(raw.socket, asio::buffer(clientFrame("", 0x89)), ignored);
            released = allReleased(std::chrono::milliseconds(250));
        }
        EXPECT_TRUE(released) << "failed connection whose peer keeps sending";
    }
    {
        // A slow reader closed for its full queue.
        auto sleeper = std::make_unique<RawDatabaseClient>(server.port());
        sleeper->authenticate(server.operatorToken());
        sleeper->readReply(sleeper->request("q", {{"p", "/grande"}, {"h", ""}}));
        RawDatabaseClient writer(server.port());
        writer.authenticate(server.operatorToken());
        const std::string chunk(4000, 'z');
        for (int i = 0; i < 400; ++i) {
            writer.readReply(writer.request("p", {{"p", "/grande/" + std::to_string(i)}, {"d", chunk}}));
        }
        writer.close();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sleeper.reset();
    }
    EXPECT_TRUE(allReleased(std::chrono::seconds(10))) << "slow reader";
}

TEST_F(SessionLifetimeTest, HttpSessionsAndEventStreamsEndedEveryWayAreReleased)
{
    const std::string auth = "?auth=" + server.operatorToken();
    struct Case {
        const char* name;
        std::string bytes;
        int waitMs;
    };
    const std::vector<Case> cases = {
        {"half a request (read timeout)", "GET /x.json HTTP/1.1\r\nHost: a\r\n", 1500},
        {"idle keep-alive connection", "GET /health HTTP/1.1\r\nHost: a\r\n\r\n", 1500},
        {"garbage", "\x16\x03\x01 not http at all\r\n\r\n", 100},
        {"upgrade elsewhere",
         "GET /other HTTP/1.1\r\nHost: a\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n",
         100},
        {"upgrade, then vanishes", upgradeRequest(), 100},
        {"event stream, then vanishes",
         "GET /sala.json" + auth + " HTTP/1.1\r\nHost: a\r\nAccept: text/event-stream\r\n\r\n", 100},
        {"event stream refused", "GET /sala.json?auth=bad HTTP/1.1\r\nHost: a\r\nAccept: text/event-stream\r\n\r\n",
         100},
        {"write, then vanishes before the reply",
         "PUT /x.json" + auth + " HTTP/1.1\r\nHost: a\r\nContent-Length: 1\r\n\r\n1", 0},
    };
    for (const auto& c : cases) {
        {
            RawSocket raw(server.port());
            raw.send(c.bytes);
            std::this_thread::sleep_for(std::chrono::milliseconds(c.waitMs));
        }
        EXPECT_TRUE(allReleased()) << c.name;
    }
}

TEST_F(SessionLifetimeTest, HundredsOfHostileSessionsLeaveTheServerOpenToNewClients)
{
    // Far more sessions than the 50 slots, each ended the issue's way.
    for (int i = 0; i < 200; ++i) {
        RawDatabaseClient client(server.port());
        client.authenticate("not-a-token");
        client.sendFrame("{\"t\":\"d\",\"d\":{\"r\":\"x\"}}");
        client.sendFrame("[1]");
        client.sendFrame(std::string("\"\xff\xff\""));
    }
    EXPECT_TRUE(allReleased());
    EXPECT_EQ(health().status, 200);
    RawDatabaseClient late(server.port());
    EXPECT_EQ(late.authenticate(server.operatorToken())["s"], "ok");
}
