// The app's sign-in client against a real quorrel-server: accounts, verification, profile changes,
// token refresh, and the Spanish sentence of every refusal.

#include "QStringPrinter.h"
#include "ResultOf.h"
#include "VerificationLink.h"

#include "TestServer.h"

#include "platform/auth/AuthClient.h"
#include "server/app/ServerConfig.h"
#include "server/auth/AuthService.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>
#include <QTcpServer>

#include <functional>
#include <memory>

namespace quorrel::test {
namespace {

using platform::auth::AuthClient;
using platform::auth::AuthResult;
using platform::auth::AuthUser;
using platform::auth::spanishMessageFor;

const QString kEmail = QStringLiteral("ana@example.com");
const QString kPassword = QStringLiteral("secreto1");

// The limit of three failures is what RepeatedFailuresAreThrottled counts up to, so the two must
// change together. The default lifetime of an hour keeps a new token far from its expiry; the
// refresh test passes two minutes instead.
server::app::ServerConfig serverConfig(std::chrono::seconds tokenLifetime = std::chrono::hours(1))
{
    server::app::ServerConfig config;
    config.auth.maxFailuresPerAccount = 3;
    config.auth.idTokenLifetime = tokenLifetime;
    return config;
}

QUrl urlOf(const TestServer& server) { return QUrl(QString::fromStdString(server.url())); }

// What an operator's `quorrelctl accounts disable` does: the server's store, changed from outside.
void disableAccount(const TestServer& server, const QString& email)
{
    // Opens a second AuthService on the running server's data folder, so the change reaches the
    // server through the stored data and not through a request. A failed ASSERT here leaves only
    // this helper: the calling test carries on with the failure recorded.
    server::auth::AuthService store(server::auth::AuthSettings{}, server.dataDir());
    ASSERT_TRUE(store.disableAccount(email.toStdString()));
}

template <typename T>
void expectRefusal(const AuthResult<T>& result, const QString& code, const std::string& what)
{
    ASSERT_FALSE(result.ok()) << what;
    EXPECT_EQ(result.error().code, code) << what;
    EXPECT_EQ(result.error().message, spanishMessageFor(code)) << what;
    EXPECT_NE(result.error().message, spanishMessageFor(QStringLiteral("SOMETHING_UNKNOWN"))) << what;
}

class AuthClientTest : public ::testing::Test {
protected:
    // The server must be declared before the client: members are built in this order, and the
    // client needs the address of a server that already exists. They are destroyed in reverse, so
    // the client goes first. GoogleTest builds a new fixture for each test, so no test shares
    // these two objects with another.
    TestServer server{serverConfig()};
    AuthClient client{urlOf(server), QStringLiteral("test-api-key")};
};

TEST_F(AuthClientTest, RegistrationVerificationAndProfileChanges)
{
    // The spy has to be connected before signUp, or it would miss the signal that the sign-up
    // emits.
    QSignalSpy tokens(&client, &AuthClient::idTokenChanged);
    auto created = resultOf(client.signUp(kEmail, kPassword));
    ASSERT_TRUE(created.ok()) << created.error().code.toStdString();
    EXPECT_FALSE(created.value().uid.isEmpty());
    EXPECT_EQ(created.value().email, kEmail);
    EXPECT_FALSE(created.value().emailVerified);
    EXPECT_EQ(created.value().providerId, QStringLiteral("password"));
    EXPECT_EQ(tokens.count(), 1);
    EXPECT_FALSE(client.idToken().isEmpty());

    ASSERT_TRUE(resultOf(client.sendEmailVerification()).ok());
    const QString link = newestVerificationLink(server.dataDir() / "mail", kEmail);
    ASSERT_FALSE(link.isEmpty());
    // The link is opened outside the client, so the client can't know of the verification until
    // reload() asks the server. The two checks after it cover both the returned user and the copy
    // that currentUser() keeps.
    EXPECT_EQ(openLink(link), 200);
    auto reloaded = resultOf(client.reload());
    ASSERT_TRUE(reloaded.ok());
    EXPECT_TRUE(reloaded.value().emailVerified);
    EXPECT_TRUE(client.currentUser()->emailVerified);

    auto renamed = resultOf(client.updateDisplayName(QStringLiteral("Ana María")));
    ASSERT_TRUE(renamed.ok());
    EXPECT_EQ(renamed.value().displayName, QStringLiteral("Ana María"));
    ASSERT_TRUE(resultOf(client.updatePassword(QStringLiteral("nuevo123"))).ok());

    // A second client starts without a session, so what it sees comes from the server. The old
    // password costs the account one failure, below the limit of three, and the sign-in with the
    // new password is therefore not throttled.
    AuthClient otherDevice(urlOf(server), QStringLiteral("test-api-key"));
    expectRefusal(resultOf(otherDevice.signInWithPassword(kEmail, kPassword)),
                  QStringLiteral("INVALID_LOGIN_CREDENTIALS"), "old password");
    auto signedIn = resultOf(otherDevice.signInWithPassword(kEmail, QStringLiteral("nuevo123")));
    ASSERT_TRUE(signedIn.ok());
    EXPECT_EQ(signedIn.value().uid, created.value().uid);
    EXPECT_EQ(signedIn.value().displayName, QStringLiteral("Ana María"));
    EXPECT_TRUE(signedIn.value().emailVerified);
}

TEST_F(AuthClientTest, AResetMailSetsANewPasswordAndEndsTheOldSession)
{
    ASSERT_TRUE(resultOf(client.signUp(kEmail, kPassword)).ok());
    AuthClient forgetful(urlOf(server), QStringLiteral("test-api-key"));
    ASSERT_TRUE(resultOf(forgetful.sendPasswordResetEmail(kEmail)).ok());
    EXPECT_FALSE(forgetful.currentUser().has_value()) << "nobody needs to be signed in";
    server.resetPasswordThroughPage(server.passwordResetCode(kEmail.toStdString()), "nuevo123");

    expectRefusal(resultOf(client.getIdToken(true)), QStringLiteral("INVALID_REFRESH_TOKEN"), "old session");
    expectRefusal(resultOf(forgetful.signInWithPassword(kEmail, kPassword)),
                  QStringLiteral("INVALID_LOGIN_CREDENTIALS"), "old password");
    auto signedIn = resultOf(forgetful.signInWithPassword(kEmail, QStringLiteral("nuevo123")));
    ASSERT_TRUE(signedIn.ok());
    EXPECT_TRUE(signedIn.value().emailVerified) << "the reset mail proved the address";

    // Asked for an address without an account, the answer is the same; a malformed one is refused.
    EXPECT_TRUE(resultOf(forgetful.sendPasswordResetEmail(QStringLiteral("nadie@example.com"))).ok());
    expectRefusal(resultOf(forgetful.sendPasswordResetEmail(QStringLiteral("nadie"))), QStringLiteral("INVALID_EMAIL"),
                  "malformed address");
}

TEST_F(AuthClientTest, EveryRefusalCarriesItsCodeAndSpanishSentence)
{
    ASSERT_TRUE(resultOf(client.signUp(kEmail, kPassword)).ok());
    struct Case {
        std::string what;
        // Each case takes its client as an argument and captures nothing, which lets the loop
        // below hand every row a client of its own. A wrong password and an unknown address expect
        // the same code, so the answer doesn't tell whether an account exists.
        std::function<QCoro::Task<AuthResult<AuthUser>>(AuthClient&)> call;
        QString code;
    } cases[] = {
        {"address taken", [](AuthClient& c) { return c.signUp(kEmail, QStringLiteral("otra-clave")); },
         QStringLiteral("EMAIL_EXISTS")},
        {"wrong password", [](AuthClient& c) { return c.signInWithPassword(kEmail, QStringLiteral("equivocada")); },
         QStringLiteral("INVALID_LOGIN_CREDENTIALS")},
        {"unknown address",
         [](AuthClient& c) { return c.signInWithPassword(QStringLiteral("nadie@example.com"), kPassword); },
         QStringLiteral("INVALID_LOGIN_CREDENTIALS")},
        {"short password",
         [](AuthClient& c) { return c.signUp(QStringLiteral("luis@example.com"), QStringLiteral("123")); },
         QStringLiteral("WEAK_PASSWORD")},
        {"malformed address", [](AuthClient& c) { return c.signUp(QStringLiteral("no-es-un-correo"), kPassword); },
         QStringLiteral("INVALID_EMAIL")},
        {"not a Google token", [](AuthClient& c) { return c.signInWithGoogleIdToken(QStringLiteral("not-a-jwt")); },
         QStringLiteral("INVALID_IDP_RESPONSE")},
        {"nobody signed in", [](AuthClient& c) { return c.reload(); }, QStringLiteral("NO_CURRENT_USER")},
    };
    for (const auto& c : cases) {
        // A new client per row keeps a session from leaking into the next one; the NO_CURRENT_USER
        // row depends on that. The check after the refusal makes sure that a failed call leaves
        // nobody signed in.
        AuthClient fresh(urlOf(server), QStringLiteral("test-api-key"));
        expectRefusal(resultOf(c.call(fresh)), c.code, c.what);
        EXPECT_FALSE(fresh.currentUser().has_value()) << c.what;
    }
}

TEST_F(AuthClientTest, RepeatedFailuresAreThrottled)
{
    ASSERT_TRUE(resultOf(client.signUp(kEmail, kPassword)).ok());
    // Attempts 0, 1 and 2 use up the three allowed failures, and their results are ignored. The
    // fourth call has the right password, so its refusal can only come from the throttle and not
    // from the password check.
    for (int attempt = 0; attempt < 3; ++attempt)
        resultOf(client.signInWithPassword(kEmail, QStringLiteral("equivocada")));
    expectRefusal(resultOf(client.signInWithPassword(kEmail, kPassword)), QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"),
                  "after three failures");
}

TEST_F(AuthClientTest, DisabledAccountIsRefusedAtSignInAndAtRefresh)
{
    ASSERT_TRUE(resultOf(client.signUp(kEmail, kPassword)).ok());
    disableAccount(server, kEmail);

    // A token with most of its hour left is used as it is; a refresh asks the server.
    EXPECT_TRUE(resultOf(client.getIdToken()).ok());
    // Disabling ends the account's sessions, so the refresh grant itself is gone.
    auto refreshed = resultOf(client.getIdToken(true));
    ASSERT_FALSE(refreshed.ok());
    EXPECT_EQ(refreshed.error().code, QStringLiteral("INVALID_REFRESH_TOKEN"));
    // A client without a session has to ask with the password, and here the server names the real
    // reason, unlike the refresh above. The temporary client lives until the end of the whole
    // expression, so it outlasts the wait inside resultOf.
    expectRefusal(resultOf(AuthClient(urlOf(server), QStringLiteral("k")).signInWithPassword(kEmail, kPassword)),
                  QStringLiteral("USER_DISABLED"), "sign-in");
}

TEST_F(AuthClientTest, DeletingTheAccountSignsOutAndFreesTheAddress)
{
    ASSERT_TRUE(resultOf(client.signUp(kEmail, kPassword)).ok());
    QSignalSpy tokens(&client, &AuthClient::idTokenChanged);
    ASSERT_TRUE(resultOf(client.deleteAccount()).ok());
    EXPECT_FALSE(client.currentUser().has_value());
    EXPECT_TRUE(client.idToken().isEmpty());
    ASSERT_EQ(tokens.count(), 1);
    EXPECT_TRUE(tokens.takeFirst().at(0).toString().isEmpty());

    AuthClient otherDevice(urlOf(server), QStringLiteral("test-api-key"));
    expectRefusal(resultOf(otherDevice.signInWithPassword(kEmail, kPassword)),
                  QStringLiteral("INVALID_LOGIN_CREDENTIALS"), "deleted account");
    EXPECT_FALSE(resultOf(client.deleteAccount()).ok());
    EXPECT_TRUE(resultOf(otherDevice.signUp(kEmail, kPassword)).ok());
}

TEST(AuthClientRefresh, TokenNearItsExpiryIsRefreshedBeforeUse)
{
    // Two minutes is short enough for a token to count as nearly expired from the moment it is
    // issued, so the test needs no waiting. The fixture's server is set to an hour, which is why
    // this test builds its own.
    TestServer server(serverConfig(std::chrono::minutes(2)));
    AuthClient client(urlOf(server), QStringLiteral("test-api-key"));
    ASSERT_TRUE(resultOf(client.signUp(kEmail, kPassword)).ok());
    EXPECT_TRUE(resultOf(client.getIdToken()).ok());

    // The refused refresh shows that getIdToken went to the server for a token about to expire.
    disableAccount(server, kEmail);
    EXPECT_FALSE(resultOf(client.getIdToken()).ok());
}

TEST(AuthClientNetwork, UnreachableServerGivesTheNetworkSentence)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // Listening without a port number lets the system choose a free one. The number must be read
    // before close(), since a server that isn't listening reports port 0. Once closed, nothing
    // answers there and the connection fails.
    const quint16 port = closed.serverPort();
    closed.close();

    AuthClient client(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), QStringLiteral("test-api-key"));
    expectRefusal(resultOf(client.signInWithPassword(kEmail, kPassword)), QStringLiteral("NETWORK_ERROR"), "no server");
    EXPECT_TRUE(resultOf(client.signUp(kEmail, kPassword)).error().message.contains(QStringLiteral("conexión")));
}

} // namespace
} // namespace quorrel::test
