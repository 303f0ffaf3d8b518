// REST listening with Accept: text/event-stream, read from a plain socket as a tool would.

#include "TestServer.h"
#include "server/app/ServerConfig.h"
#include "server/net/client/RestClient.h"

// Boost.Asio with g++ 12 needs <utility> first.
#include <utility>

#include <boost/asio.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace quorrel::test;
namespace asio = boost::asio;
using nlohmann::json;

namespace {

// Reads "event:"/"data:" blocks from a raw HTTP response stream.
class EventReader {
public:
    // The target goes into the request line as it is, so it must already be percent-encoded and
    // bring its token as a query parameter: no Authorization header is sent. Event bytes that
    // arrive together with the response head stay in _buffer for next().
    EventReader(std::uint16_t port, const std::string& target) : _socket(_io)
    {
        _socket.connect({asio::ip::make_address("127.0.0.1"), port});
        std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n";
        asio::write(_socket, asio::buffer(request));
        timeval timeout{5, 0};
        setsockopt(_socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        _head = readUntil("\r\n\r\n");
    }

    const std::string& head() const { return _head; }

    // {event name, data}; {"", ""} when the stream ended.
    std::pair<std::string, std::string> next()
    {
        auto block = readUntil("\n\n");
        if (block.empty()) {
            return {};
        }
        // The block must start with "event: ", 7 characters, and hold one data line. In "event:
        // put\ndata: null\n\n" the first newline is at 10, so the name has 10 - 7 = 3 characters;
        // the data starts at 17, and 23 - 17 - 2 = 4 leaves out the two closing newlines.
        auto event = block.substr(7, block.find('\n') - 7);
        auto dataAt = block.find("data: ") + 6;
        return {event, block.substr(dataAt, block.size() - dataAt - 2)};
    }

private:
    // Returns the text up to and including the delimiter. A stream that ends first gives an empty
    // string, even if part of a block had come in.
    std::string readUntil(const std::string& end)
    {
        boost::system::error_code error;
        std::size_t n = asio::read_until(_socket, asio::dynamic_buffer(_buffer), end, error);
        if (error && n == 0) {
            return {};
        }
        auto text = _buffer.substr(0, n);
        // read_until may take in more than it was asked for, so only the returned part is removed;
        // clearing the buffer would lose events that came in the same read.
        _buffer.erase(0, n);
        return text;
    }

    // Declared before the socket, which is built on it and has to be destroyed first.
    asio::io_context _io;
    asio::ip::tcp::socket _socket;
    std::string _buffer;
    std::string _head;
};

} // namespace

TEST(EventStream, SendsCurrentDataThenPutsAndPatchesRelativeToTheLocation)
{
    TestServer server{TestAccess::Permissive};
    const std::string op = "Authorization: Bearer " + server.operatorToken();
    ASSERT_EQ(quorrel::server::client::send({"PUT", server.url() + "/sala.json", R"({"a":1})", {op}}).status, 200);

    EventReader reader(server.port(), "/sala.json?auth=" + server.operatorToken());
    EXPECT_NE(reader.head().find("200 OK"), std::string::npos) << reader.head();
    EXPECT_NE(reader.head().find("text/event-stream"), std::string::npos);
    auto first = reader.next();
    EXPECT_EQ(first.first, "put");
    EXPECT_EQ(json::parse(first.second), json::parse(R"({"path":"/","data":{"a":1}})"));

    ASSERT_EQ(quorrel::server::client::send({"PUT", server.url() + "/sala/b.json", "2", {op}}).status, 200);
    auto put = reader.next();
    EXPECT_EQ(put.first, "put");
    EXPECT_EQ(json::parse(put.second), json::parse(R"({"path":"/b","data":2})"));

    ASSERT_EQ(quorrel::server::client::send({"PATCH", server.url() + "/sala.json", R"({"a":null,"c":3})", {op}}).status,
              200);
    // The event carries the patch as sent, with null for the deleted child, not the merged value
    // {"b":2,"c":3}.
    auto patch = reader.next();
    EXPECT_EQ(patch.first, "patch");
    EXPECT_EQ(json::parse(patch.second), json::parse(R"({"path":"/","data":{"a":null,"c":3}})"));
}

TEST(EventStream, RefusedLocationsAreCancelledAndBadTokensRefused)
{
    TestServer server{TestAccess::Permissive};
    // Without a token the stream still opens with 200 and the refusal comes as an event; a bad
    // token, below, is refused in the status line.
    EventReader anonymous(server.port(), "/privado.json");
    EXPECT_NE(anonymous.head().find("200 OK"), std::string::npos);
    auto cancel = anonymous.next();
    EXPECT_EQ(cancel.first, "cancel");
    EXPECT_EQ(anonymous.next().first, ""); // then the stream ends

    EventReader badToken(server.port(), "/privado.json?auth=nonsense");
    EXPECT_NE(badToken.head().find("401"), std::string::npos) << badToken.head();
}

TEST(EventStream, SendsKeepAlivesWhileIdle)
{
    quorrel::server::app::ServerConfig config;
    config.limits.eventStreamKeepAlive = std::chrono::seconds(1);
    config.access = quorrel::server::app::Access::Permissive;
    TestServer server(config);
    auto account = server.createVerifiedAccount("cata@example.com", "secreto3");
    EventReader reader(server.port(), "/sala.json?auth=" + account.idToken);
    EXPECT_EQ(reader.next().first, "put");
    // Nothing is written after the stream opens, so the next event has to be a keep-alive. Its
    // data is the literal text null.
    EXPECT_EQ(reader.next(), std::make_pair(std::string("keep-alive"), std::string("null")));
}
