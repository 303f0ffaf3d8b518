/*
 * Runs an embedded server on a temporary data folder and drives its HTTP endpoints as a client
 * would. Impl owns the folder, the optional configuration, the last port and the server, which is
 * null between stop() and restart(). The account helpers send requests to the running server and
 * pick the one-time codes out of the mails it writes below the data folder, so a mail has to be
 * requested before its code is looked up.
 */
#include "TestServer.h"

#include "server/app/EmbeddedServer.h"
#include "server/auth/FormBody.h"
#include "server/net/client/RestClient.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace quorrel::test {

namespace fs = std::filesystem;
using server::app::EmbeddedServer;
using server::app::ServerConfig;

namespace {

fs::path makeTemporaryFolder()
{
    std::random_device random;
    // create_directory() returns false when the folder already exists, so a name collision just
    // draws another number. The folder returned is therefore one this call created, which matters
    // because the destructor deletes it with everything in it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto folder = fs::temp_directory_path() / ("quorrel-test-" + std::to_string(random()));
        if (fs::create_directory(folder)) {
            return folder;
        }
    }
    throw std::runtime_error("cannot create a temporary data folder");
}

nlohmann::json postJson(const std::string& url, const nlohmann::json& body)
{
    server::client::RestRequest request;
    request.method = "POST";
    request.url = url;
    request.body = body.dump();
    request.headers = {"Content-Type: application/json"};
    auto response = server::client::send(request);
    // Anything but 200 throws, so callers can read fields from the result without checking a
    // status. The message carries both the body and the transport error, to cover a refused
    // request as well as a failed connection.
    if (response.status != 200) {
        throw std::runtime_error("POST " + url + " answered " + std::to_string(response.status) + ": " + response.body
                                 + response.transportError);
    }
    return nlohmann::json::parse(response.body);
}

// The code from the newest mail to `email` in the server's mail folder whose link opens `mode`
// (verifyEmail, resetPassword).
std::string mailCodeFor(const fs::path& mailFolder, const std::string& email, const std::string& mode)
{
    std::string newest;
    // Not {}: the file clock's epoch lies in the future, so real times are below it.
    auto newestTime = fs::file_time_type::min();
    // directory_iterator throws on a missing folder. Skipping it leaves `newest` empty, so the
    // search below fails and reports the missing mail instead.
    if (fs::exists(mailFolder)) {
        for (const auto& entry : fs::directory_iterator(mailFolder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            // A mail counts when it holds both the address and the mode anywhere in its text. Of
            // two with the same write time, the one visited later is kept.
            if (text.str().find(email) != std::string::npos && text.str().find("mode=" + mode) != std::string::npos
                && entry.last_write_time() >= newestTime) {
                newest = text.str();
                newestTime = entry.last_write_time();
            }
        }
    }
    // The server writes its mails 8bit: the link stands as it is (a code may well begin with "3D").
    std::smatch match;
    // For "mode=verifyEmail&oobCode=Ab-1_x" followed by a space, the captured group is "Ab-1_x":
    // it ends at the first character outside the set. `match` points into `newest`, so that string
    // must stay unchanged until the return has copied the group.
    if (!std::regex_search(newest, match, std::regex("mode=" + mode + "&oobCode=([A-Za-z0-9_\\-]+)"))) {
        throw std::runtime_error("no " + mode + " mail for " + email + " in " + mailFolder.string());
    }
    return match[1];
}

} // namespace

// `port` outlives the server object: it keeps the last bound port while `server` is null, which is
// what lets a restart ask for the same one. An empty `config` is handed on as it is to
// EmbeddedServer.
struct TestServer::Impl {
    fs::path dataDir;
    std::optional<ServerConfig> config;
    std::uint16_t port = 0;
    std::unique_ptr<EmbeddedServer> server;

    void start(std::uint16_t wantedPort)
    {
        try {
            server = std::make_unique<EmbeddedServer>(dataDir, wantedPort, config);
        } catch (const std::runtime_error&) {
            // Port 0 already asked for a free port, so there is no other port to fall back to and
            // the error goes to the caller.
            if (wantedPort == 0) {
                throw;
            }
            server = std::make_unique<EmbeddedServer>(dataDir, 0, config); // the old port was taken
        }
        // Stores the port really bound, which differs from `wantedPort` when that was 0 or the
        // fallback was used. Clients must read url() again after a restart.
        port = server->port();
    }
};

TestServer::TestServer(TestAccess access) : _impl(std::make_unique<Impl>())
{
    _impl->dataDir = makeTemporaryFolder();
    // For ShippedRules the configuration stays empty; only Permissive builds one, changing nothing
    // but the access.
    if (access == TestAccess::Permissive) {
        _impl->config = ServerConfig{};
        _impl->config->access = server::app::Access::Permissive;
    }
    _impl->start(0);
}

TestServer::TestServer(const ServerConfig& config) : _impl(std::make_unique<Impl>())
{
    _impl->dataDir = makeTemporaryFolder();
    _impl->config = config;
    _impl->start(0);
}

TestServer::~TestServer()
{
    // The server has to go first, as it works in the folder deleted next. The error_code overload
    // keeps a failed removal from throwing out of the destructor.
    _impl->server.reset();
    std::error_code ignored;
    fs::remove_all(_impl->dataDir, ignored);
}

std::string TestServer::url() const { return "http://127.0.0.1:" + std::to_string(_impl->port); }

std::string TestServer::websocketUrl() const
{
    return "ws://127.0.0.1:" + std::to_string(_impl->port) + "/.ws?v=5&ns=quorrel";
}

std::uint16_t TestServer::port() const { return _impl->port; }

const fs::path& TestServer::dataDir() const { return _impl->dataDir; }

std::string TestServer::operatorToken() const { return server().operatorToken(); }

// Throws between stop() and restart(), and so does operatorToken(), which goes through here.
// url(), port() and dataDir() read Impl directly and keep working.
EmbeddedServer& TestServer::server()
{
    if (!_impl->server) {
        throw std::runtime_error("the test server is stopped");
    }
    return *_impl->server;
}

// Casting const away is only for sharing the null check; the other overload modifies nothing
// itself.
const EmbeddedServer& TestServer::server() const { return const_cast<TestServer*>(this)->server(); }

void TestServer::stop() { _impl->server.reset(); }

void TestServer::restart()
{
    // The old server must be gone before the new one starts, since both use the same folder and
    // port. After stop() this reset does nothing, so restart() works from either state.
    _impl->server.reset();
    _impl->start(_impl->port);
}

std::string TestServer::verificationCode(const std::string& email) const
{
    return mailCodeFor(dataDir() / "mail", email, "verifyEmail");
}

std::string TestServer::passwordResetCode(const std::string& email) const
{
    return mailCodeFor(dataDir() / "mail", email, "resetPassword");
}

void TestServer::resetPasswordThroughPage(const std::string& code, const std::string& newPassword) const
{
    const std::string page = url() + "/__/auth/action";
    auto form = server::client::send({"GET", page + "?mode=resetPassword&oobCode=" + code + "&lang=es"});
    // The password field must be in the page too, so a 200 answer without the form counts as a
    // failure.
    if (form.status != 200 || form.body.find("name=\"newPassword\"") == std::string::npos) {
        throw std::runtime_error("reset link answered " + std::to_string(form.status) + ": " + form.body);
    }
    server::client::RestRequest request;
    request.method = "POST";
    request.url = page;
    request.headers = {"Content-Type: application/x-www-form-urlencoded"};
    // Encoded because a raw "&" in the password would end the form field early. The code goes in
    // as it is: those from mailCodeFor() hold only letters, digits, "_" and "-".
    const std::string password = server::auth::urlEncode(newPassword);
    request.body = "mode=resetPassword&oobCode=" + code + "&newPassword=" + password + "&confirmPassword=" + password;
    auto sent = server::client::send(request);
    // Success is recognised by this Spanish sentence, so rewording the page breaks this helper
    // even when the reset works.
    if (sent.status != 200 || sent.body.find("¡Contraseña cambiada!") == std::string::npos) {
        throw std::runtime_error("reset form answered " + std::to_string(sent.status) + ": " + sent.body);
    }
}

TestAccount TestServer::createVerifiedAccount(const std::string& email, const std::string& password,
                                              const std::string& displayName)
{
    const std::string identity = url() + "/identitytoolkit.googleapis.com/v1/accounts:";
    auto signUp =
        postJson(identity + "signUp?key=test", {{"email", email}, {"password", password}, {"returnSecureToken", true}});
    std::string idToken = signUp.at("idToken");
    // Done before the final sign-in, with the token from the sign-up; an empty name skips the
    // request.
    if (!displayName.empty()) {
        postJson(identity + "update?key=test",
                 {{"idToken", idToken}, {"displayName", displayName}, {"returnSecureToken", true}});
    }
    postJson(identity + "sendOobCode?key=test", {{"requestType", "VERIFY_EMAIL"}, {"idToken", idToken}});
    auto code = verificationCode(email);
    auto verified = server::client::send({"GET", url() + "/__/auth/action?mode=verifyEmail&oobCode=" + code});
    if (verified.status != 200) {
        throw std::runtime_error("verification link answered " + std::to_string(verified.status));
    }
    // The uid and both tokens returned come from this sign-in, not from the sign-up, whose token
    // was issued before the address was verified.
    auto signIn = postJson(identity + "signInWithPassword?key=test",
                           {{"email", email}, {"password", password}, {"returnSecureToken", true}});
    return TestAccount{signIn.at("localId"), email, signIn.at("idToken"), signIn.at("refreshToken")};
}

} // namespace quorrel::test
