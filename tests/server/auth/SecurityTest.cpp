// What must never leak or break: secrets in logs and in the store, hostile requests.

#include "AuthServiceFixture.h"

#include "common/Log.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorrel::test {
namespace {

// Drives the sign-in service in process, without a network, and checks what it logs, what it
// writes to disk and how it answers malformed requests. One helper returns the raw bytes of the
// store, so secrets can be searched for without knowing its tables. The other hands a hand-built
// request straight to the service, so a test can send bodies and methods that a proper client
// would not. Both use the data folder and service of the base fixture, and a test may stop that
// service and start it again.
class SecurityTest : public AuthServiceFixture {
protected:
    // SQLite in write-ahead mode keeps recent commits in the -wal file until a checkpoint moves
    // them, so the main file alone could miss what was just written. A file that cannot be opened
    // adds nothing.
    std::string storeBytes() const
    {
        std::string bytes;
        for (const char* name : {"auth.sqlite", "auth.sqlite-wal"}) {
            std::ifstream in(dataDir / name, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            bytes += text.str();
        }
        return bytes;
    }

    // A request the service does not take comes back with status 0 and a text that is not JSON, so
    // a test expecting a real answer fails instead of reading an empty optional.
    server::http::HttpResponse raw(const std::string& method, const std::string& path, const std::string& body)
    {
        server::http::HttpRequest request;
        request.method = method;
        request.path = path;
        request.body = body;
        request.remoteAddress = "10.0.0.1";
        auto response = service->handle(request);
        return response.value_or(server::http::HttpResponse{0, "", {}, "not handled"});
    }
};

TEST_F(SecurityTest, PasswordsAndTokensAppearNeitherInLogsNorInTheStore)
{
    // Must exist before the first call, so that the sign-up's log lines are searched as well.
    log::Capture capture;
    auto created = signUp("ana@example.com", "secreto-uno");
    // The mistyped password is a secret too: it is often nearly the right one, or the right one
    // for another site.
    call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "equivocada-dos"}});
    Reply signedIn = call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "secreto-uno"}});
    // Refreshed before the password changes, while the sign-in's refresh token is still current.
    Reply refreshed = refresh(signedIn.body["refreshToken"]);
    Reply changed = call("update", {{"idToken", created["idToken"]}, {"password", "nuevo-tres"}});
    call("sendOobCode", {{"requestType", "VERIFY_EMAIL"}, {"idToken", changed.body["idToken"]}});
    const std::string code = newestMailCode();
    get("/__/auth/action", {{"mode", "verifyEmail"}, {"oobCode", code}});

    const std::vector<std::string> secrets = {"secreto-uno",
                                              "equivocada-dos",
                                              "nuevo-tres",
                                              created["idToken"],
                                              created["refreshToken"],
                                              signedIn.body["refreshToken"],
                                              refreshed.body["access_token"],
                                              changed.body["idToken"],
                                              changed.body["refreshToken"]};
    const std::string store = storeBytes();
    // In an empty text every search below would find nothing and the test would pass without
    // checking anything.
    ASSERT_FALSE(store.empty());
    for (const auto& secret : secrets) {
        EXPECT_FALSE(capture.contains(secret)) << "logged: " << secret;
        EXPECT_EQ(store.find(secret), std::string::npos) << "stored: " << secret;
    }
    EXPECT_EQ(store.find(code), std::string::npos) << "one-time code stored in the clear";
}

TEST_F(SecurityTest, TheStoreAndItsJournalsAreTheOwnersOnly)
{
    // The service has to let go of the database before the file is removed; the restart then
    // creates a new one, whose permissions are the ones under test.
    service.reset();
    std::filesystem::remove_all(dataDir / "auth.sqlite");
    // With this mask a file created with mode 0666 ends up as 0644, readable by others. Owner-only
    // files must therefore come from the service and not from a strict mask in the environment.
    // The mask belongs to the whole process, so it is put back afterwards.
    const mode_t previous = ::umask(022);
    startService();
    // A write makes SQLite create the journal files. The service stays running during the checks,
    // because closing the last connection normally removes them.
    signUp("ana@example.com");
    ::umask(previous);
    for (const char* name : {"auth.sqlite", "auth.sqlite-wal", "auth.sqlite-shm"}) {
        ASSERT_TRUE(std::filesystem::exists(dataDir / name)) << name;
        EXPECT_EQ(std::filesystem::status(dataDir / name).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << name;
    }
}

TEST_F(SecurityTest, HostileRequestsGetClearErrors)
{
    // The rows go from unreadable to merely wrong. [1,2] is valid JSON but not an object and gets
    // the same answer as broken JSON, while an idToken that is an object counts as missing rather
    // than invalid.
    struct Case {
        std::string method, path, body;
        int status;
        std::string message;
    } cases[] = {
        {"POST", "/identitytoolkit.googleapis.com/v1/accounts:signUp", "{not json", 400,
         "INVALID_ARGUMENT : Invalid JSON payload received."},
        {"POST", "/identitytoolkit.googleapis.com/v1/accounts:signUp", "[1,2]", 400,
         "INVALID_ARGUMENT : Invalid JSON payload received."},
        {"POST", "/identitytoolkit.googleapis.com/v1/accounts:lookup", R"({"idToken":{"a":1}})", 400,
         "MISSING_ID_TOKEN"},
        {"POST", "/identitytoolkit.googleapis.com/v1/accounts:lookup", R"({"idToken":"a.b.c"})", 400,
         "INVALID_ID_TOKEN"},
        {"POST", "/identitytoolkit.googleapis.com/v1/accounts:purge", "{}", 404, "NOT_FOUND : Unknown method purge"},
        {"POST", "/identitytoolkit.googleapis.com/v1/accounts:delete", "{}", 400, "MISSING_ID_TOKEN"},
        {"GET", "/identitytoolkit.googleapis.com/v1/accounts:lookup", "", 405, "METHOD_NOT_ALLOWED"},
        {"POST", "/identitytoolkit.googleapis.com/v1/accounts:signInWithIdp",
         R"({"postBody":"&providerId=facebook.com"})", 400, "INVALID_PROVIDER_ID : Only google.com is supported"},
        {"POST", "/securetoken.googleapis.com/v1/token", "grant_type=password", 400, "INVALID_GRANT_TYPE"},
    };
    for (const auto& c : cases) {
        auto response = raw(c.method, c.path, c.body);
        EXPECT_EQ(response.status, c.status) << c.path << " " << c.body;
        // Parsing without exceptions turns a body that is not JSON into a discarded value, which
        // the next check reports along with the text.
        auto body = nlohmann::json::parse(response.body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << response.body;
        EXPECT_EQ(body["error"]["message"], c.message) << c.path << " " << c.body;
    }
}

TEST_F(SecurityTest, OtherPathsAreLeftToOtherServicesAndPreflightsAreAnswered)
{
    server::http::HttpRequest other;
    other.method = "GET";
    other.path = "/groups.json";
    // Calls the service directly, since the empty optional itself is the sign that another service
    // may take the path.
    EXPECT_FALSE(service->handle(other).has_value());

    auto preflight = raw("OPTIONS", "/identitytoolkit.googleapis.com/v1/accounts:signUp", "");
    EXPECT_EQ(preflight.status, 204);
    EXPECT_EQ(preflight.headers["Access-Control-Allow-Origin"], "*");
    // A browser sends the real request only if the preflight allows its custom headers. The header
    // holds a list, so the name is searched for within it.
    EXPECT_NE(preflight.headers["Access-Control-Allow-Headers"].find("X-Client-Version"), std::string::npos);
}

} // namespace
} // namespace quorrel::test
