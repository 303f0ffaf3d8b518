// Open connections lose what their identity no longer allows: when a WebSocket signs out,
// signs in as someone else, presents a refused token, or its token expires, the listeners the new
// identity may not hold are cancelled and nothing more is pushed to them; a disabled account's
// sockets and event streams are closed; another device's password change, or the account's
// deletion, ends the old sessions.

#include "RawDatabaseClient.h"
#include "TestServer.h"

#include "server/app/ServerConfig.h"
#include "server/auth/AuthService.h"
#include "server/auth/IdTokens.h"
#include "server/net/client/RestClient.h"

// Boost.Asio with g++ 12 needs <utility> first.
#include <utility>

#include <boost/asio.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace quorrel::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace asio = boost::asio;

constexpr const char* kRules = R"({"rules": {
  "users": {"$uid": {".read": "auth != null && auth.uid == $uid", ".write": "auth != null && auth.uid == $uid"}},
  "shared": {".read": "auth != null", ".write": "auth != null"}
}})";

const json kQuery = {{"sp", "a"}, {"sin", true}, {"ep", "a"}, {"ein", true}, {"i", "k"}};

server::app::ServerConfig withRules()
{
    static const auto file =
        std::filesystem::temp_directory_path() / ("quorrel-revocation-rules-" + std::to_string(::getpid()) + ".json");
    std::ofstream(file) << kRules;
    server::app::ServerConfig config;
    config.rulesFile = file;
    return config;
}

// Reads the events of a REST event stream from a plain socket.
class EventReader {
public:
    EventReader(std::uint16_t port, const std::string& target) : _socket(_io)
    {
        _socket.connect({asio::ip::make_address("127.0.0.1"), port});
        const std::string request =
            "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n";
        asio::write(_socket, asio::buffer(request));
        timeval timeout{5, 0};
        setsockopt(_socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        readUntil("\r\n\r\n");
    }

    // The next event's name; "" once the server ended the stream.
    std::string nextEvent()
    {
        const std::string block = readUntil("\n\n");
        return block.empty() ? std::string() : block.substr(7, block.find('\n') - 7);
    }

private:
    std::string readUntil(const std::string& end)
    {
        boost::system::error_code error;
        const std::size_t n = asio::read_until(_socket, asio::dynamic_buffer(_buffer), end, error);
        if (error && n == 0)
            return {};
        std::string text = _buffer.substr(0, n);
        _buffer.erase(0, n);
        return text;
    }

    asio::io_context _io;
    asio::ip::tcp::socket _socket;
    std::string _buffer;
};

class RevocationTest : public ::testing::Test {
protected:
    RevocationTest()
        : server(withRules()), ana(server.createVerifiedAccount("ana@example.com", "secreto1")),
          luis(server.createVerifiedAccount("luis@example.com", "secreto2"))
    {
        operatorWrite("/users/" + ana.uid, R"({"x":{"k":"a"}})");
        operatorWrite("/shared", R"({"n":0})");
    }

    void operatorWrite(const std::string& path, const std::string& value)
    {
        auto response = server::client::send(
            {"PUT", server.url() + path + ".json", value, {"Authorization: Bearer " + server.operatorToken()}});
        ASSERT_EQ(response.status, 200) << response.body;
    }

    // Ana's socket with a plain and a tagged listener on her record and a plain one on /shared.
    std::unique_ptr<RawDatabaseClient> anaListening(const std::string& token)
    {
        auto client = std::make_unique<RawDatabaseClient>(server.port());
        EXPECT_EQ(client->authenticate(token).value("s", ""), "ok");
        for (const json& body : {json{{"p", "/users/" + ana.uid}, {"h", ""}},
                                 json{{"p", "/users/" + ana.uid}, {"h", ""}, {"q", kQuery}, {"t", 1}},
                                 json{{"p", "/shared"}, {"h", ""}}}) {
            const int r = client->request("q", body);
            EXPECT_EQ(client->readReply(r).value("s", ""), "ok") << body.dump();
        }
        return client;
    }

    // Pushes that reach `client` for writes made (and acknowledged) before this call: a request's
    // reply comes after every push queued before it.
    static std::vector<json> pushesSoFar(RawDatabaseClient& client)
    {
        std::vector<json> before;
        const int r = client.request("s", {{"c", {{"probe", 1}}}});
        client.readReply(r, &before);
        return before;
    }

    // The paths of the `action` pushes among `messages`, sorted.
    static std::vector<std::string> pushedPaths(const std::vector<json>& messages, const std::string& action)
    {
        std::vector<std::string> paths;
        for (const auto& message : messages)
            if (message["d"].value("a", "") == action)
                paths.push_back(message["d"]["b"].value("p", ""));
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    // A token of Ana's signed by the server, valid for about one more second.
    std::string anaTokenExpiringNow() const
    {
        auto key = server::auth::loadOrCreatePrivateKey(server.dataDir() / "auth-signing-key.pem");
        const auto issuedAt = std::chrono::system_clock::now() - 1h + 1500ms;
        server::auth::IdTokens tokens(std::move(key), "quorrel", 1h, [issuedAt] { return issuedAt; });
        server::auth::Account account;
        account.uid = ana.uid;
        account.email = ana.email;
        return tokens.issue(account, "password", server::auth::toSeconds(issuedAt));
    }

    TestServer server{TestAccess::Permissive};
    TestAccount ana;
    TestAccount luis;
};

TEST_F(RevocationTest, ListenersTheNewIdentityMayNotReadAreCancelledAndGetNothingMore)
{
    const std::string own = "/users/" + ana.uid;
    struct Case {
        std::string what;
        std::string action;
        json body;
        std::vector<std::string> cancelled;
    } cases[] = {
        {"sign-out", "unauth", json::object(), {"/shared", own, own}},
        {"another user", "auth", {{"cred", luis.idToken}}, {own, own}},
        {"a refused token", "auth", {{"cred", "not-a-token"}}, {"/shared", own, own}},
    };
    for (const auto& c : cases) {
        auto client = anaListening(ana.idToken);
        std::vector<json> before;
        const int r = client->request(c.action, c.body);
        client->readReply(r, &before);
        EXPECT_EQ(pushedPaths(before, "c"), c.cancelled) << c.what;
        // The tagged listener is named by its query, as the SDK finds it.
        for (const auto& message : before) {
            if (message["d"].value("a", "") == "c" && message["d"]["b"].contains("q")) {
                EXPECT_EQ(message["d"]["b"]["q"], json::array({kQuery})) << c.what;
            }
        }
        EXPECT_EQ(std::count_if(before.begin(), before.end(), [](const json& m) { return m["d"]["b"].contains("q"); }),
                  1)
            << c.what;

        operatorWrite(own + "/x", R"({"k":"a","secreto":1})");
        EXPECT_TRUE(pushedPaths(pushesSoFar(*client), "d").empty()) << c.what;
        const int write = client->request("p", {{"p", own + "/y"}, {"d", 1}});
        EXPECT_EQ(client->readReply(write).value("s", ""), "permission_denied") << c.what;
    }
}

TEST_F(RevocationTest, AnExpiredTokenEndsTheIdentityEvenWithNoRequestFromTheClient)
{
    const std::string own = "/users/" + ana.uid;
    auto client = anaListening(anaTokenExpiringNow());
    auto revoked = client->readPush(3s);
    ASSERT_TRUE(revoked);
    EXPECT_EQ((*revoked)["a"], "ac");
    EXPECT_EQ((*revoked)["b"]["s"], "expired_token");
    std::vector<json> cancels;
    for (int i = 0; i < 3; ++i)
        if (auto push = client->readPush(1s))
            cancels.push_back({{"d", *push}});
    EXPECT_EQ(pushedPaths(cancels, "c"), (std::vector<std::string>{"/shared", own, own}));

    operatorWrite(own + "/x", R"({"k":"a","secreto":2})");
    operatorWrite("/shared/n", "1");
    EXPECT_TRUE(pushedPaths(pushesSoFar(*client), "d").empty());
    const int write = client->request("p", {{"p", "/shared/n"}, {"d", 2}});
    EXPECT_EQ(client->readReply(write).value("s", ""), "permission_denied");
}

TEST_F(RevocationTest, ADisabledAccountsSocketsAndEventStreamsAreClosed)
{
    auto socket = anaListening(ana.idToken);
    EventReader stream(server.port(), "/shared.json?auth=" + ana.idToken);
    ASSERT_EQ(stream.nextEvent(), "put");
    auto bystander = std::make_unique<RawDatabaseClient>(server.port());
    ASSERT_EQ(bystander->authenticate(luis.idToken).value("s", ""), "ok");

    // As quorrelctl does it: another process on the same data folder.
    ASSERT_TRUE(server::auth::AuthService(server::auth::AuthSettings{}, server.dataDir()).disableAccount(ana.email));

    auto revoked = socket->readPush(2s);
    ASSERT_TRUE(revoked);
    EXPECT_EQ((*revoked)["a"], "ac");
    EXPECT_TRUE(socket->waitClosed(2s));
    EXPECT_EQ(stream.nextEvent(), "auth_revoked");
    EXPECT_EQ(stream.nextEvent(), "");
    EXPECT_EQ(pushesSoFar(*bystander).size(), 0u);
}

TEST_F(RevocationTest, ADeletedAccountsSessionsEndAtOnce)
{
    auto socket = anaListening(ana.idToken);
    const auto deleted =
        server::client::send({"POST",
                              server.url() + "/identitytoolkit.googleapis.com/v1/accounts:delete?key=k",
                              json{{"idToken", ana.idToken}}.dump(),
                              {"Content-Type: application/json"}});
    ASSERT_EQ(deleted.status, 200) << deleted.body;

    // As for a disabled account: told, then closed.
    auto revoked = socket->readPush(2s);
    ASSERT_TRUE(revoked);
    EXPECT_EQ((*revoked)["a"], "ac");
    EXPECT_TRUE(socket->waitClosed(2s));
}

TEST_F(RevocationTest, APasswordChangeElsewhereEndsTheOldSessionsButNotTheOneThatReauthenticates)
{
    auto stale = anaListening(ana.idToken);
    auto renewed = anaListening(ana.idToken);
    // Ana, on another device, changes her password.
    auto changed =
        json::parse(server::client::send(
                        {"POST",
                         server.url() + "/identitytoolkit.googleapis.com/v1/accounts:update?key=k",
                         json{{"idToken", ana.idToken}, {"password", "nuevo123"}, {"returnSecureToken", true}}.dump(),
                         {"Content-Type: application/json"}})
                        .body);
    ASSERT_TRUE(changed.contains("idToken")) << changed.dump();
    ASSERT_EQ(renewed->authenticate(changed["idToken"]).value("s", ""), "ok");

    auto revoked = stale->readPush(3s);
    ASSERT_TRUE(revoked);
    EXPECT_EQ((*revoked)["a"], "ac");
    EXPECT_EQ((*revoked)["b"]["s"], "invalid_token");
    EXPECT_FALSE(stale->authenticate(ana.idToken).value("s", "") == "ok");

    operatorWrite("/shared/n", "5");
    EXPECT_EQ(pushedPaths(pushesSoFar(*renewed), "d"), std::vector<std::string>{"/shared/n"});
}

} // namespace
} // namespace quorrel::test
