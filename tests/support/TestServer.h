#pragma once
// Test fixture: a real quorrel-server (EmbeddedServer) on a free loopback port with its own
// temporary data folder, plus helpers to make signed-in accounts through the sign-in service's
// REST API, exactly as a client would.
//
// Not thread-safe: use one TestServer from the test's thread. The server itself runs on its own
// threads, so the test may block on network calls freely.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quorrel::server::app {
class EmbeddedServer;
struct ServerConfig;
} // namespace quorrel::server::app

namespace quorrel::test {

struct TestAccount {
    std::string uid;
    std::string email;
    std::string idToken; // a signed ID token the database accepts
    std::string refreshToken;
};

// The server's access: the rules that ship (what the app meets), or, for tests of the protocol
// and of the sign-in service on paths of their own, any signed-in user reading and writing.
enum class TestAccess { ShippedRules, Permissive };

class TestServer {
public:
    // Starts the server at once. `config` overrides the defaults (its listen address is ignored).
    explicit TestServer(TestAccess access = TestAccess::ShippedRules);
    explicit TestServer(const server::app::ServerConfig& config);
    ~TestServer(); // stops the server and removes the data folder
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    [[nodiscard]] std::string url() const;          // "http://127.0.0.1:PORT"
    [[nodiscard]] std::string websocketUrl() const; // "ws://127.0.0.1:PORT/.ws?v=5&ns=quorrel"
    [[nodiscard]] std::uint16_t port() const;
    [[nodiscard]] const std::filesystem::path& dataDir() const;
    [[nodiscard]] std::string operatorToken() const;

    // Signs up `email` with `password` (and `displayName` when given), marks the e-mail address as
    // verified, and signs in again so the ID token carries email_verified=true.
    // Throws std::runtime_error with the service's answer when a step fails.
    [[nodiscard]] TestAccount createVerifiedAccount(const std::string& email, const std::string& password,
                                                    const std::string& displayName = "");
    // The code of the newest verification mail to `email` in the server's mail folder. Throws
    // std::runtime_error when there is none.
    [[nodiscard]] std::string verificationCode(const std::string& email) const;
    // The code of the newest password reset mail to `email`; throws when there is none.
    [[nodiscard]] std::string passwordResetCode(const std::string& email) const;
    // Opens the reset page of `code` and sends its form with `newPassword` twice, as a browser
    // would; throws std::runtime_error unless the page says the password changed.
    void resetPasswordThroughPage(const std::string& code, const std::string& newPassword) const;

    // Stops the server gracefully and starts it again on the same data folder, on the same port
    // when it is still free (else a new free one).
    void restart();
    // Stops without restarting (e.g. to test a client's reconnect); `restart()` starts it again.
    void stop();

    [[nodiscard]] server::app::EmbeddedServer& server();
    [[nodiscard]] const server::app::EmbeddedServer& server() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace quorrel::test
