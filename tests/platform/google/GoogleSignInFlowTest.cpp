// Google account sign-in on the device against a stand-in OpenID provider on loopback, with the
// browser driven by the test, and the resulting ID token taken by a real quorrel-server.

#include "TestBrowser.h"
#include "TestOpenIdProvider.h"

#include "QStringPrinter.h"
#include "ResultOf.h"
#include "TestServer.h"

#include "platform/auth/AuthClient.h"
#include "platform/google/GoogleSignIn.h"
#include "server/app/ServerConfig.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace quorrel::test {
namespace {

using platform::google::GoogleSignIn;
using platform::google::GoogleSignInResult;
using platform::google::GoogleSignInSettings;
using Status = GoogleSignInResult::Status;

// Shared by the app settings, the provider and the server's list of accepted clients; the provider
// refuses a request that carries another id.
constexpr const char* kClientId = "123456789012-testclient.apps.googleusercontent.com";

class GoogleSignInFlowTest : public ::testing::Test {
protected:
    GoogleSignInSettings settings() const
    {
        // The provider's port is known only at run time, so both addresses are asked of it rather
        // than written down.
        GoogleSignInSettings settings;
        settings.clientId = QString::fromLatin1(kClientId);
        settings.authorizationUrl = provider.authorizationUrl();
        settings.tokenUrl = provider.tokenUrl();
        return settings;
    }

    // A sign-in whose "system browser" is the test's, ended as cancelled if the provider refuses.
    std::unique_ptr<GoogleSignIn> makeSignIn(GoogleSignInSettings chosen)
    {
        // The opener is set before signIn() can need it. The error callback holds a plain pointer,
        // so the returned object has to be alive when an error page arrives; the next makeSignIn
        // call points the callback at its own object.
        auto signIn = std::make_unique<GoogleSignIn>(std::move(chosen));
        signIn->setBrowserOpener([this](const QUrl& url) { return browser.open(url); });
        browser.onErrorPage = [raw = signIn.get()] { raw->cancel(); };
        return signIn;
    }

    // The provider keeps a reference to the issuer and uses it on its own thread. Declared in this
    // order, the provider is destroyed first and its thread joined while the issuer still exists.
    GoogleTestIssuer issuer{GoogleTestIssuer::cachedKey(0)};
    TestOpenIdProvider provider{issuer, kClientId};
    TestBrowser browser;
};

TEST_F(GoogleSignInFlowTest, GoogleAccountSignsInToTheServer)
{
    QTemporaryDir keys;
    ASSERT_TRUE(keys.isValid());
    const std::filesystem::path jwks = keys.filePath(QStringLiteral("google-keys.json")).toStdString();
    // The key file is written before the server is built from a config that names it, so the
    // server finds the issuer's keys whenever it reads them.
    issuer.writeJwks(jwks);
    server::app::ServerConfig config;
    config.auth.googleKeysFile = jwks;
    config.auth.googleClientIds = {kClientId};
    TestServer server(config);
    // These claims travel inside the ID token and are compared again in the server's answer at the
    // end of the test.
    provider.setIdTokenClaims({{"email", "carla@gmail.com"}, {"name", "Carla Gómez"}, {"email_verified", true}});

    auto signIn = makeSignIn(settings());
    const GoogleSignInResult google = resultOf(signIn->signIn());
    ASSERT_EQ(google.status, Status::Succeeded) << google.message.toStdString() << browser.lastPage().toStdString();
    EXPECT_TRUE(google.message.isEmpty());
    // Exactly one, so a repeated exchange would show up as 2.
    EXPECT_EQ(provider.tokensIssued(), 1);
    // The app takes the redirect before it answers the browser, so the page may still be on its way.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !browser.lastPage().isEmpty(); }, 5000));
    EXPECT_TRUE(browser.lastPage().contains(QStringLiteral("Ya puedes cerrar")));

    // From here on the token is judged by the real server, which knows the issuer only through the
    // key file and the client id configured above.
    platform::auth::AuthClient client(QUrl(QString::fromStdString(server.url())), QStringLiteral("test-api-key"));
    auto signedIn = resultOf(client.signInWithGoogleIdToken(google.idToken));
    ASSERT_TRUE(signedIn.ok()) << signedIn.error().code.toStdString();
    EXPECT_EQ(signedIn.value().providerId, QStringLiteral("google.com"));
    EXPECT_EQ(signedIn.value().email, QStringLiteral("carla@gmail.com"));
    EXPECT_EQ(signedIn.value().displayName, QStringLiteral("Carla Gómez"));
    EXPECT_TRUE(signedIn.value().emailVerified);
}

TEST_F(GoogleSignInFlowTest, DecliningInTheBrowserIsACancel)
{
    provider.setUserChoice(TestOpenIdProvider::UserChoice::Deny);
    auto signIn = makeSignIn(settings());
    const GoogleSignInResult result = resultOf(signIn->signIn());
    EXPECT_EQ(result.status, Status::Cancelled);
    EXPECT_EQ(result.message, GoogleSignIn::cancelledMessage());
    EXPECT_TRUE(result.idToken.isEmpty());
    // A refusal comes back as error=access_denied without a code, so there is nothing to exchange.
    EXPECT_EQ(provider.tokenRequests(), 0);
}

TEST_F(GoogleSignInFlowTest, CancelEndsTheWaitAndANewSignInReplacesARunningOne)
{
    auto signIn = makeSignIn(settings());
    // The user leaves the browser open and comes back to the app.
    signIn->setBrowserOpener([](const QUrl&) { return true; });
    // This opener reports success but loads nothing, so no redirect can arrive and the first
    // sign-in stays waiting.
    auto abandoned = signIn->signIn();
    signIn->setBrowserOpener([this](const QUrl& url) { return browser.open(url); });
    // Starting again on the same object ends the first wait as cancelled, while the second runs
    // through the working browser to success.
    auto retried = signIn->signIn();
    EXPECT_EQ(resultOf(std::move(abandoned)).status, Status::Cancelled);
    EXPECT_EQ(resultOf(std::move(retried)).status, Status::Succeeded);

    signIn->setBrowserOpener([](const QUrl&) { return true; });
    // The timer fires only once the event loop runs, so the cancel lands after signIn() has been
    // called and not before there is a wait to end.
    QTimer::singleShot(0, signIn.get(), &GoogleSignIn::cancel);
    const GoogleSignInResult cancelled = resultOf(signIn->signIn());
    EXPECT_EQ(cancelled.status, Status::Cancelled);
    EXPECT_EQ(cancelled.message, GoogleSignIn::cancelledMessage());
}

TEST_F(GoogleSignInFlowTest, FailuresEndTheSignInWithTheirReason)
{
    // Listening on a free port and closing it again yields an address where a connection is
    // refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl unreachable(QStringLiteral("http://127.0.0.1:%1/token").arg(closed.serverPort()));
    closed.close();
    // Declared outside the loop so that it outlives the requests that the forged redirect starts.
    QNetworkAccessManager forger;

    // Being generic, this one no-op fits both function types of the table.
    const auto keep = [](auto&) {};
    // changeSettings runs before the sign-in is built from the settings, changeSignIn after it,
    // when the opener can be replaced.
    struct Case {
        std::string what;
        std::function<void(GoogleSignInSettings&)> changeSettings;
        std::function<void(GoogleSignIn&)> changeSignIn;
        QString expected; // part of the message
    } cases[] = {
        {"code refused at the token endpoint", [this](auto&) { provider.setRefuseCodes(true); }, keep,
         QStringLiteral("Malformed auth code.")},
        {"token endpoint unreachable", [&](GoogleSignInSettings& s) { s.tokenUrl = unreachable; }, keep,
         GoogleSignIn::networkFailureMessage()},
        {"redirect with the state of another request", keep,
         [&](GoogleSignIn& signIn) {
             // Plays a browser that skips the provider: it takes the app's loopback address out of
             // the authorization URL and calls it directly with a state the app did not send.
             signIn.setBrowserOpener([&](const QUrl& page) {
                 QUrl back(QUrlQuery(page).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
                 back.setQuery(QStringLiteral("code=4/stolen&state=forged"));
                 QNetworkReply* reply = forger.get(QNetworkRequest(back));
                 QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
                 return true;
             });
         },
         QStringLiteral("no corresponde")},
        {"no browser", keep, [](GoogleSignIn& signIn) { signIn.setBrowserOpener([](const QUrl&) { return false; }); },
         QStringLiteral("navegador")},
        {"no client id in this build", [](GoogleSignInSettings& s) { s.clientId.clear(); }, keep,
         QStringLiteral("no está configurado")},
    };
    for (const auto& c : cases) {
        // The first case switches refusal on, so it is reset before each case applies its own
        // change.
        provider.setRefuseCodes(false);
        const int requestsBefore = provider.tokenRequests();
        GoogleSignInSettings chosen = settings();
        c.changeSettings(chosen);
        auto signIn = makeSignIn(chosen);
        c.changeSignIn(*signIn);
        const GoogleSignInResult result = resultOf(signIn->signIn());
        // Failed also tells these cases from an authorization page that was refused, which would
        // end as Cancelled through the browser's error callback.
        EXPECT_EQ(result.status, Status::Failed) << c.what;
        EXPECT_TRUE(result.message.contains(c.expected)) << c.what << ": " << result.message.toStdString();
        EXPECT_TRUE(result.idToken.isEmpty()) << c.what;
        // The counter runs across all cases, so the difference is checked: one request when the
        // code is refused, with no retry, and none where the provider is not reached.
        EXPECT_LE(provider.tokenRequests() - requestsBefore, 1) << c.what;
    }
    EXPECT_EQ(provider.tokensIssued(), 0);
}

} // namespace
} // namespace quorrel::test
