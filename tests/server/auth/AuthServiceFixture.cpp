/*
 * Runs the service inside the test process: requests are built by hand and passed straight to
 * `handle`, and the answers come back as a parsed Reply or as the raw response. The constructor
 * must fill the data folder and the settings before it starts the service. A test that changes
 * `settings` calls `startService` again, and accounts and codes carry over because the folder
 * stays. Time is the real clock plus an offset the fixture owns. Mails are read back from the
 * `mail` folder under the data folder.
 */
#include "AuthServiceFixture.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace quorrel::test {

namespace fs = std::filesystem;

std::string Reply::errorMessage() const
{
    // A body that was not JSON is a discarded value, for which `contains` is false, so it also
    // reads as "".
    if (!body.contains("error"))
        return "";
    return body["error"].value("message", "");
}

AuthServiceFixture::AuthServiceFixture() : google(GoogleTestIssuer::cachedKey(0))
{
    // The process id separates test programs running side by side, and the object's address
    // separates fixtures alive in one process.
    dataDir = fs::temp_directory_path()
        / ("quorrel-auth-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(dataDir);
    google.writeJwks(dataDir / "google-keys.json");
    settings.googleKeysFile = dataDir / "google-keys.json";
    settings.googleClientIds = {kClientId};
    settings.publicBaseUrl = "http://127.0.0.1:9000";
    // A signing key as a previous start would have left it, to spare each test a key generation.
    auto key = GoogleTestIssuer::cachedKey(1);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the service starts.
    std::ofstream(dataDir / "auth-signing-key.pem") << server::auth::privateKeyPem(key.get());
    fs::permissions(dataDir / "auth-signing-key.pem", fs::perms::owner_read | fs::perms::owner_write);
    startService();
}

AuthServiceFixture::~AuthServiceFixture()
{
    // The service goes first, while the folder it was built on still exists.
    service.reset();
    fs::remove_all(dataDir);
}

void AuthServiceFixture::startService()
{
    // Ends the old service before the new one is built. Assigning alone would construct the second
    // while the first still had the same folder.
    service.reset();
    // The offset is read at each call of the clock, so `advanceClock` acts on a running service,
    // and a restart keeps the time reached.
    service = std::make_unique<server::auth::AuthService>(
        settings, dataDir, [this] { return std::chrono::system_clock::now() + std::chrono::seconds(_offset.load()); });
}

Reply AuthServiceFixture::call(const std::string& method, const nlohmann::json& body, const std::string& peer)
{
    server::http::HttpRequest request;
    request.method = "POST";
    request.path = "/identitytoolkit.googleapis.com/v1/accounts:" + method;
    request.query = {{"key", "fake-api-key"}};
    request.headers = {{"content-type", "application/json"}};
    request.body = body.dump();
    request.remoteAddress = peer;
    auto response = service->handle(request);
    EXPECT_TRUE(response.has_value());
    // With exceptions off, a body that is not JSON becomes a discarded value and the test fails on
    // its own expectations.
    return Reply{response->status, nlohmann::json::parse(response->body, nullptr, false)};
}

Reply AuthServiceFixture::refresh(const std::string& refreshToken)
{
    server::http::HttpRequest request;
    request.method = "POST";
    request.path = "/securetoken.googleapis.com/v1/token";
    request.headers = {{"content-type", "application/x-www-form-urlencoded"}};
    request.body = "grant_type=refresh_token&refresh_token=" + refreshToken;
    request.remoteAddress = "10.0.0.1";
    auto response = service->handle(request);
    return Reply{response->status, nlohmann::json::parse(response->body, nullptr, false)};
}

server::http::HttpResponse AuthServiceFixture::get(const std::string& path,
                                                   const std::multimap<std::string, std::string>& query)
{
    server::http::HttpRequest request;
    request.method = "GET";
    request.path = path;
    request.query = query;
    request.remoteAddress = "10.0.0.1";
    return service->handle(request).value();
}

server::http::HttpResponse AuthServiceFixture::postForm(const std::string& path, const std::string& formBody)
{
    server::http::HttpRequest request;
    request.method = "POST";
    request.path = path;
    request.headers = {{"content-type", "application/x-www-form-urlencoded"}};
    request.body = formBody;
    request.remoteAddress = "10.0.0.1";
    return service->handle(request).value();
}

nlohmann::json AuthServiceFixture::signUp(const std::string& email, const std::string& password)
{
    Reply reply = call("signUp", {{"email", email}, {"password", password}, {"returnSecureToken", true}});
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(reply.status, 200) << reply.body.dump();
    return reply.body;
}

std::string AuthServiceFixture::newestMailText() const
{
    // The newest mail is the one whose file name sorts last; modification times are not looked at.
    // With an empty folder nothing is opened and the text is "".
    fs::path newest;
    for (const auto& entry : fs::directory_iterator(dataDir / "mail"))
        if (newest.empty() || entry.path().filename() > newest.filename())
            newest = entry.path();
    std::ifstream in(newest);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t AuthServiceFixture::mailCount() const
{
    // Iterating over a missing folder would throw, so no folder counts as no mail.
    if (!fs::exists(dataDir / "mail"))
        return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dataDir / "mail"), fs::directory_iterator()));
}

std::string AuthServiceFixture::newestMailCode() const
{
    std::smatch match;
    // The match points into this string, so it has to outlive `match`; a temporary would not do.
    std::string text = newestMailText();
    if (!std::regex_search(text, match, std::regex("oobCode=([A-Za-z0-9_\\-]+)")))
        return "";
    return match[1];
}

} // namespace quorrel::test
