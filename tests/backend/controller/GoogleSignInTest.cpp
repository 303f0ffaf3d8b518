// Google account sign-in through the backend object, against a stand-in for Google's OpenID
// provider on loopback and a real server that accepts its ID tokens.
#include "BackendFixture.h"
#include "ServerProxy.h"

#include "TestBrowser.h"
#include "TestOpenIdProvider.h"

#include "platform/credentials/CredentialStore.h"
#include "platform/google/GoogleSignIn.h"
#include "platform/ui/Text.h"

#include <QRegularExpression>
#include <QUuid>

namespace quorrel::test {
namespace {

// Takes a Google sign-in through its whole path: the test browser opens the authorization address,
// the provider answers with a code and then an ID token, and the server checks that token against
// the issuer's keys and this client id. The provider, the server and the backend settings all use
// the same id, so a token made for another audience is refused. Callbacks gather the outcome in
// the fixture's fields, which the tests wait on. _adjustSettings has to be in its final form
// before GoogleDevice creates the backend.
constexpr const char* kClientId = "123456789012-backendtests.apps.googleusercontent.com";

class GoogleSignInTest : public BackendTest {
protected:
    // The fixture's own members are ready before this body runs, so the issuer can write its key
    // file first and the server can then be started with the path to it.
    GoogleSignInTest()
    {
        const std::filesystem::path jwks = _keys.filePath(QStringLiteral("google-keys.json")).toStdString();
        _issuer.writeJwks(jwks);
        server::app::ServerConfig config;
        config.auth.googleKeysFile = jwks;
        config.auth.googleClientIds = {kClientId};
        // Destroys the base fixture's server first; assigning the new one directly would build it
        // while the old one was still running.
        _server.reset();
        _server = std::make_unique<TestServer>(config);

        _provider.setIdTokenClaims({{"email", "carla@gmail.com"}, {"name", "Carla Gómez"}, {"email_verified", true}});
        // The settings are filled in when this is called, not here, so a test can wrap the
        // function before it creates its backend.
        _adjustSettings = [this](quorrel::backend::BackendSettings& settings) {
            settings.google.clientId = QString::fromLatin1(kClientId);
            settings.google.authorizationUrl = _provider.authorizationUrl();
            settings.google.tokenUrl = _provider.tokenUrl();
            settings.googleBrowser = [this](const QUrl& url) { return _browser.open(url); };
            settings.credentialService = _credentialService;
        };
    }

    // A backend object with the debug element and the notice banner attached.
    FirebaseController& GoogleDevice()
    {
        FirebaseController& backend = NewBackend(_device.path().toStdString());
        // What the screen's debug element would hold: a cancel replaces, a failure adds.
        backend.DebugErrorText = [this](const std::string& text, bool replace) {
            // With replace the old text is dropped, otherwise the new text goes after it. The
            // tests tell a cancel from a failure by this difference.
            _debugText.setText((replace ? QString() : _debugText.text()) + QString::fromStdString(text));
        };
        backend.SetErrorNotice([this](const std::string& text) { _notices.push_back(text); });
        // The results add up over several attempts on one backend, so a second sign-in is awaited
        // as a count of 2.
        backend.FirebaseLoginOK = [this](FirebaseController::Attempt) { ++_loginOK; };
        backend.FirebaseLoginKO = [this](FirebaseController::Attempt, const std::string& text) {
            _loginKO.push_back(text);
        };
        backend.FirebaseLoginEnded = [this](FirebaseController::Attempt attempt) { _ended.push_back(attempt); };
        return backend;
    }

    // An absent key and a store that failed both come back as nullopt, but the failure is also
    // recorded against the test.
    std::optional<QString> Credential(const QString& key)
    {
        // Opens its own store on the same service name, so the value is read from the service and
        // not from the backend object.
        platform::credentials::CredentialStore store(_credentialService);
        auto read = Await(store.read(key));
        const auto* value = std::get_if<std::optional<QString>>(&read);
        EXPECT_TRUE(value) << "the credential store failed";
        return value ? *value : std::nullopt;
    }

    QTemporaryDir _keys;
    QTemporaryDir _device;
    // Must stay above _provider, which takes the issuer in its initialiser: members are
    // initialised in the order they are declared.
    GoogleTestIssuer _issuer{GoogleTestIssuer::cachedKey(0)};
    TestOpenIdProvider _provider{_issuer, kClientId};
    TestBrowser _browser;
    // A random name for each fixture keeps one test from finding the credentials another has
    // stored.
    QString _credentialService =
        QStringLiteral("QuorrelTest-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    ui::Text _debugText{QStringLiteral("TextDebugError")};
    std::vector<std::string> _notices;
    int _loginOK = 0;
    std::vector<std::string> _loginKO;
    std::vector<FirebaseController::Attempt> _ended;
};

TEST_F(GoogleSignInTest, AGoogleAccountGetsItsRecordAndAPasswordForTheNextStart)
{
    FirebaseController& backend = GoogleDevice();
    backend.LoginWithGoogle();
    ASSERT_TRUE(WaitFor([&] { return _loginOK == 1; })) << _debugText.text().toStdString();
    const std::string uid = backend.user->uid.toStdString();
    EXPECT_EQ(backend.userApp, User(uid, "Carla Gómez", "carla@gmail.com"));
    EXPECT_EQ(StoredUser(uid), backend.userApp);
    EXPECT_TRUE(_notices.empty());
    EXPECT_TRUE(_debugText.text().isEmpty());

    // Stored, and taken by the service, before the sign-in was reported.
    EXPECT_EQ(Credential(platform::credentials::kUserKey), QStringLiteral("carla@gmail.com"));
    // A missing password becomes an empty string, which fails the ten-character pattern below
    // instead of throwing here.
    const QString password = Credential(platform::credentials::kPasswordKey).value_or(QString());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{10}$")).match(password).hasMatch())
        << password.toStdString();

    // The next start signs in by email with the stored pair, at the first try.
    backend.LoginFirebase("carla@gmail.com", password.toStdString());
    // Waits for either outcome, so a refused password ends the wait at once instead of running
    // into the timeout.
    ASSERT_TRUE(WaitFor([&] { return _loginOK == 2 || !_loginKO.empty(); }));
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(_loginKO.empty()) << _loginKO.front();
}

// The password update does not get through (the connection drops on its way): nothing is
// stored, the attempt ends with the fault notice and no sign-in is reported.
TEST_F(GoogleSignInTest, APasswordUpdateThatFailsEndsTheAttemptAndStoresNothing)
{
    ServerProxy proxy(_server->port());
    // The replacement below calls this copy. Calling _adjustSettings from inside its own
    // replacement would recurse without end.
    const auto adjust = _adjustSettings;
    _adjustSettings = [&proxy, adjust](quorrel::backend::BackendSettings& settings) {
        adjust(settings);
        settings.serverUrl = QUrl(QString::fromStdString(proxy.url()));
    };
    FirebaseController& backend = GoogleDevice();
    // Cuts only requests with this text in them, so the sign-in itself can reach the server and
    // the attempt breaks at the password update.
    proxy.cutOffRequestsContaining("accounts:update");
    const auto attempt = backend.LoginWithGoogle();
    ASSERT_TRUE(WaitFor([&] { return !_ended.empty(); }));
    // Compares the whole list: the attempt ends exactly once, under the number LoginWithGoogle
    // returned.
    EXPECT_EQ(_ended, std::vector<FirebaseController::Attempt>{attempt});
    EXPECT_EQ(_notices, std::vector<std::string>{"FIREBASE LOGIN FAULT"});
    EXPECT_TRUE(_debugText.text().startsWith(QStringLiteral(" - "))) << _debugText.text().toStdString();
    EXPECT_EQ(_loginOK, 0);
    EXPECT_FALSE(Credential(platform::credentials::kUserKey));
    EXPECT_FALSE(Credential(platform::credentials::kPasswordKey));
}

TEST_F(GoogleSignInTest, DecliningInTheAccountChooserOnlyChangesTheDebugText)
{
    _provider.setUserChoice(TestOpenIdProvider::UserChoice::Deny);
    FirebaseController& backend = GoogleDevice();
    // Text that is already there proves the replacement: had the message been appended, it would
    // read "antes" plus the message and the wait below would never be met.
    _debugText.setText(QStringLiteral("antes"));
    backend.LoginWithGoogle();
    ASSERT_TRUE(WaitFor([&] { return _debugText.text() == platform::google::GoogleSignIn::cancelledMessage(); }));
    EXPECT_EQ(_loginOK, 0);
    EXPECT_TRUE(_loginKO.empty());
    EXPECT_TRUE(_notices.empty());
    // Reported after the call that started it, which had to learn the attempt's number first.
    EXPECT_TRUE(WaitFor([&] { return _ended.size() == 1u; })) << "the attempt is over, so the screen stops waiting";
    EXPECT_FALSE(Stored("users"));
}

TEST_F(GoogleSignInTest, AFailedAccountSignInPutsItsWholeFormOnTheDebugText)
{
    // The message, then where it failed in place of a stack trace, then each underlying error.
    _provider.setRefuseCodes(true);
    FirebaseController& backend = GoogleDevice();
    backend.LoginWithGoogle();
    ASSERT_TRUE(WaitFor([&] { return !_debugText.text().isEmpty(); }));
    const QString expected = QStringLiteral("Google no ha entregado el token de identidad: Malformed auth code."
                                            " -STACKTRACE:exchanging the code at %1 -IE:invalid_grant -IE:HTTP 400")
                                 .arg(_provider.tokenUrl().toString());
    EXPECT_TRUE(_debugText.text().startsWith(expected)) << _debugText.text().toStdString();
    // Two of the three are in the expected start, invalid_grant and HTTP 400. The third is checked
    // by count alone, without fixing its wording.
    EXPECT_EQ(_debugText.text().count(QStringLiteral(" -IE:")), 3) << "the network's own text comes last";
    EXPECT_EQ(_loginOK, 0);
    EXPECT_TRUE(_notices.empty());
}

TEST_F(GoogleSignInTest, AnIdTokenTheServerRefusesGivesTheFaultNotice)
{
    // The audience differs from kClientId, the one id the server was given, so the token is
    // obtained normally and turned down only at the server.
    _provider.setIdTokenClaims({{"email", "carla@gmail.com"}, {"aud", "someone-else.apps.googleusercontent.com"}});
    FirebaseController& backend = GoogleDevice();
    backend.LoginWithGoogle();
    ASSERT_TRUE(WaitFor([&] { return !_notices.empty(); }));
    EXPECT_EQ(_notices, std::vector<std::string>{"FIREBASE LOGIN FAULT"});
    EXPECT_TRUE(_debugText.text().startsWith(QStringLiteral(" - "))) << _debugText.text().toStdString();
    // The separator " - " is three characters long, so anything above that means a reason follows
    // it.
    EXPECT_GT(_debugText.text().size(), 3);
    EXPECT_EQ(_loginOK, 0);
    EXPECT_EQ(_ended.size(), 1u);
    EXPECT_FALSE(Stored("users"));
}

} // namespace
} // namespace quorrel::test
