// Start-up, registration, sign-in outcomes with their texts, the user record and display names.
#include "BackendFixture.h"
#include "ServerProxy.h"

#include "common/Log.h"
#include "platform/auth/AuthError.h"
#include "platform/config/AppConfig.h"
#include "platform/credentials/CredentialStore.h"
#include "platform/services/Analytics.h"
#include "server/net/client/RestClient.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quorrel::test {
namespace {

// A refused sign-in is compared with this text as a whole; the registration text ends with the
// same words after a sentence of its own, so the registration test spells that one out.
const std::string kVerifyText = "Por favor, revisa tu bandeja de entrada y verifica tu email";

using Attempt = FirebaseController::Attempt;

// Collects what one controller reports, so a test can wait for a size to change and then compare
// kinds, texts and order. The callbacks hold a pointer to this object, so it must stay at the same
// address and be alive whenever one of them runs.
struct Outcomes {
    int loginOK = 0;
    std::vector<std::string> loginKO;
    std::vector<std::string> registerOK;
    std::vector<std::string> registerKO;
    // Every outcome with the attempt it named, in order: "OK", "KO:<text>", "REGISTERED", ...
    std::vector<std::pair<Attempt, std::string>> all;

    // Has to run before an attempt is started, or its outcome would go unrecorded. Each report is
    // kept twice: by kind for the simple checks, and in `all` for order and attempt. A refusal
    // with text T, for example, adds T to loginKO and {attempt, "KO:T"} to `all`.
    void attach(FirebaseController& backend)
    {
        backend.FirebaseLoginOK = [this](Attempt attempt) {
            ++loginOK;
            all.emplace_back(attempt, "OK");
        };
        backend.FirebaseLoginKO = [this](Attempt attempt, const std::string& text) {
            loginKO.push_back(text);
            all.emplace_back(attempt, "KO:" + text);
        };
        // `all` gets a bare marker here, unlike the two refusals, so a check on the order of
        // outcomes does not depend on the registration text, which is in registerOK.
        backend.FirebaseRegisterOK = [this](Attempt attempt, const std::string& text) {
            registerOK.push_back(text);
            all.emplace_back(attempt, "REGISTERED");
        };
        backend.FirebaseRegisterKO = [this](Attempt attempt, const std::string& text) {
            registerKO.push_back(text);
            all.emplace_back(attempt, "NOT REGISTERED:" + text);
        };
    }
};

// Expected both when the stored record has the wrong form and when reading it fails; only the log
// line tells the two cases apart.
const std::string kUserNotReadText = "No se han podido leer los datos de tu usuario. Inténtalo más tarde";

// Adds access to the mails that the test server leaves as files in its data folder, which lets a
// test play the owner of an address without a real mailbox.
class SignInTest : public BackendTest {
protected:
    // Verification mails the server wrote for `email`.
    int MailsTo(const std::string& email)
    {
        const auto folder = _server->dataDir() / "mail";
        int count = 0;
        // No folder means no mail has been written yet. Iterating over a missing folder would
        // throw, and callers poll this from the start.
        if (!std::filesystem::exists(folder))
            return 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::ifstream file(entry.path());
            const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            // Counts files, not mentions: a mail that names the address twice still adds one. The
            // search is for a substring, so a test must not use one address that is contained in
            // another.
            count += text.find(email) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // Opens the link of the newest verification mail to `email`, as its owner would.
    void FollowVerificationLink(const std::string& email)
    {
        // The request goes straight to the server, past the controller, which therefore learns of
        // the verification only at its next sign-in. The status check is fatal only to this
        // helper: the calling test goes on after a failure.
        const auto answer = server::client::send(
            {"GET",
             _server->url() + "/__/auth/action?mode=verifyEmail&oobCode=" + _server->verificationCode(email),
             "",
             {}});
        ASSERT_EQ(answer.status, 200) << answer.body;
    }
};

// The first device shows what a first sign-in writes; a second device of the same account then
// shows that an existing record is read and left as it is.
TEST_F(SignInTest, FirstVerifiedSignInWritesTheUserRecordAndLaterSignInsOnlyReadIt)
{
    Person& ana = SignedIn("Ana");
    const auto stored = Stored("users/" + ana.id());
    ASSERT_TRUE(stored);
    // Compares the whole object, so an additional field, such as an empty Groups, would fail as
    // well as a missing one.
    EXPECT_EQ(*stored, nlohmann::json({{"Id", ana.id()}, {"DisplayName", "Ana"}, {"Email", ana.email}}));
    EXPECT_EQ(ana.backend->userApp, User(ana.id(), "Ana", ana.email));

    // Started after Ana's first sign-in, so that the line about adding a missing user, if it shows
    // up, comes from the second device.
    log::Capture capture;
    FirebaseController& tablet = SecondDevice(ana);
    EXPECT_TRUE(capture.has("INITIALIZEUSERAPP:" + ana.id()));
    EXPECT_FALSE(capture.has("No existe el usuario: lo añadimos"));
    EXPECT_EQ(tablet.userApp, ana.backend->userApp);
    // Equal content alone would not reveal a rewrite with the same values; the absent log line
    // above covers that case.
    EXPECT_EQ(Stored("users/" + ana.id()), stored);
}

TEST_F(SignInTest, AStoredUserRecordThatCannotBeReadIsNeverOverwritten)
{
    const TestAccount account = _server->createVerifiedAccount("roto@test.quorrel", "secreto-roto", "Roto");
    // The Id is right and only Groups has the wrong type, a string in place of a list. The record
    // exists but cannot be turned into a User, which must not be mistaken for a user without a
    // record.
    const nlohmann::json unreadable = {{"Id", account.uid}, {"Groups", "no es una lista"}};
    Write("users/" + account.uid, unreadable);
    FirebaseController& backend = NewBackend(_server->dataDir() / "device");
    Outcomes outcomes;
    outcomes.attach(backend);
    log::Capture capture;
    backend.LoginFirebase("roto@test.quorrel", "secreto-roto");
    ASSERT_TRUE(WaitFor([&] { return !outcomes.loginKO.empty(); }));
    // Comparing the whole vector also proves that there was a single refusal, which a look at its
    // front would not.
    EXPECT_EQ(outcomes.loginKO, std::vector<std::string>{kUserNotReadText});
    EXPECT_EQ(outcomes.loginOK, 0);
    EXPECT_TRUE(capture.contains("InitializeUserApp - User not readable"));
    // The damaged record must survive as it was: treating it as missing would replace the user's
    // data with a fresh record.
    EXPECT_EQ(Stored("users/" + account.uid), unreadable);
}

// Two attempts started one after the other: each outcome names its attempt, and the first,
// replaced by the second, neither signs in nor leaves its user behind, whichever ends last.
TEST_F(SignInTest, AReplacedAttemptReportsAsSuchAndTheLatestSignsIn)
{
    const TestAccount ana = _server->createVerifiedAccount("ana@test.quorrel", "secreto-ana", "Ana");
    const TestAccount bea = _server->createVerifiedAccount("bea@test.quorrel", "secreto-bea", "Bea");
    FirebaseController& backend = NewBackend(_server->dataDir() / "device");
    Outcomes outcomes;
    outcomes.attach(backend);
    const Attempt first = backend.LoginFirebase("ana@test.quorrel", "secreto-ana");
    const Attempt second = backend.LoginFirebase("bea@test.quorrel", "secreto-bea");
    // Both calls have returned, yet nothing may have been reported: a caller must first receive
    // the attempt's number to recognise the outcome that names it.
    EXPECT_TRUE(outcomes.all.empty()) << "no outcome inside the call that starts an attempt";
    EXPECT_NE(first, second);
    ASSERT_TRUE(WaitFor([&] { return outcomes.all.size() == 2; }));
    // The outcomes may come in either order, so each is judged by the attempt it names and not by
    // its position.
    for (const auto& [attempt, outcome] : outcomes.all) {
        if (attempt == first)
            EXPECT_EQ(outcome, "KO:Se ha empezado otro inicio de sesión. Inténtalo de nuevo");
        else
            EXPECT_EQ(outcome, "OK") << attempt;
    }
    // The app's record and the service's profile are separate objects, so both are checked: one
    // could be Bea's while the other still held Ana's.
    EXPECT_EQ(backend.userApp.Id, bea.uid);
    EXPECT_EQ(backend.user->uid.toStdString(), bea.uid);
    (void)ana;
}

// The same two attempts with one sign-in reply held back by the network until the other attempt
// has ended, in either order: the latest attempt's account is the one signed in, down to the
// service's session, so a name change goes to that account and no other.
TEST_F(SignInTest, TheLatestAttemptSignsInWhicheverReplyArrivesLast)
{
    const TestAccount ana = _server->createVerifiedAccount("ana@test.quorrel", "secreto-ana", "Ana");
    const TestAccount bea = _server->createVerifiedAccount("bea@test.quorrel", "secreto-bea", "Bea");
    // A deque keeps references to its elements valid when another is added at the end. `proxy` and
    // the lambda that captures it rely on that, which a growing vector would not give them.
    std::deque<ServerProxy> proxies; // each device keeps its connection to the end
    for (const bool firstArrivesLast : {true, false}) {
        SCOPED_TRACE(firstArrivesLast ? "the first attempt's reply arrives last" : "the latest's reply arrives last");
        ServerProxy& proxy = proxies.emplace_back(_server->port());
        // Set before NewBackend is called, so that this round's controller talks to the server
        // through this round's proxy.
        _adjustSettings = [&proxy](quorrel::backend::BackendSettings& settings) {
            settings.serverUrl = QUrl(QString::fromStdString(proxy.url()));
        };
        // A folder for each round, so the second controller does not start from what the first
        // left on the device.
        FirebaseController& backend =
            NewBackend(_server->dataDir() / (firstArrivesLast ? "device-first-last" : "device-latest-last"));
        Outcomes outcomes;
        outcomes.attach(backend);
        // Both attempts pass through the same proxy, so the address inside the request is what
        // tells them apart. The rule must be in place before the first request leaves.
        proxy.holdRepliesToRequestsContaining(firstArrivesLast ? "ana@test.quorrel" : "bea@test.quorrel");
        const Attempt first = backend.LoginFirebase("ana@test.quorrel", "secreto-ana");
        const Attempt second = backend.LoginFirebase("bea@test.quorrel", "secreto-bea");
        // Both conditions are needed. Without the outcome, the other attempt might still be
        // running; without the held reply, releaseHeld might come too early and the intended order
        // would be lost.
        ASSERT_TRUE(WaitFor([&] { return outcomes.all.size() == 1 && proxy.held() == 1; }));
        proxy.releaseHeld();
        ASSERT_TRUE(WaitFor([&] { return outcomes.all.size() == 2; }));
        // An attempt without an outcome yields "none", so the comparison fails with a readable
        // value. The std::string is spelled out because both returns of the lambda must deduce the
        // same type.
        const auto outcomeOf = [&](Attempt attempt) {
            for (const auto& [named, outcome] : outcomes.all)
                if (named == attempt)
                    return outcome;
            return std::string("none");
        };
        EXPECT_EQ(outcomeOf(first), "KO:Se ha empezado otro inicio de sesión. Inténtalo de nuevo");
        EXPECT_EQ(outcomeOf(second), "OK");
        EXPECT_EQ(backend.userApp.Id, bea.uid);

        int renamed = 0;
        // The rename acts on whichever account the session belongs to, so it exposes a session
        // left on Ana even if userApp and user look right.
        backend.UpdateDisplayNameOK = [&] { ++renamed; };
        backend.UpdateDisplayName("Bea María");
        ASSERT_TRUE(WaitFor([&] { return renamed == 1; }));
        EXPECT_EQ(backend.user->uid.toStdString(), bea.uid);
        // Awaited apart from the callback, which is not taken as proof that the new name has
        // reached the tree.
        EXPECT_TRUE(
            WaitFor([&] { return Stored("users/" + bea.uid + "/DisplayName") == nlohmann::json("Bea María"); }));
        EXPECT_EQ(Stored("users/" + ana.uid), std::nullopt) << "the replaced attempt wrote no record";
        // Puts the old name back for the next round. Otherwise the wait for "Bea María" would be
        // met at once by the value this round left.
        Write("users/" + bea.uid + "/DisplayName", "Bea");
    }
}

TEST_F(SignInTest, RegistrationSendsTheMailAndEveryRefusedSignInSendsItAgain)
{
    FirebaseController& backend = NewBackend(_server->dataDir() / "device");
    Outcomes outcomes;
    outcomes.attach(backend);
    backend.RegisterNewUser("nuevo@test.quorrel", "secreto-nuevo");
    ASSERT_TRUE(WaitFor([&] { return !outcomes.registerOK.empty(); }));
    EXPECT_EQ(outcomes.registerOK.front(),
              "Usuario creado correctamente. Por favor, revisa tu bandeja de entrada y verifica tu email");
    // Needs its own wait, as registration is reported without waiting for the mail.
    ASSERT_TRUE(WaitFor([&] { return MailsTo("nuevo@test.quorrel") == 1; }));
    const std::string uid = backend.user->uid.toStdString();
    // The expected user has an id and no address; the address appears in the record only after the
    // verified sign-in at the end.
    EXPECT_EQ(backend.userApp, User(uid, ""));
    EXPECT_FALSE(Stored("users/" + uid)) << "registration writes nothing to the tree";

    // Registration sent the first mail, so refusal 1 brings the count to 2 and refusal 2 brings it
    // to 3. Waiting for the exact number also keeps one attempt from overlapping the next.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        backend.LoginFirebase("nuevo@test.quorrel", "secreto-nuevo");
        ASSERT_TRUE(WaitFor([&] { return MailsTo("nuevo@test.quorrel") == attempt + 1; }));
        // Has no wait of its own: once the new mail is there, the refusal must have been reported
        // too. The check is fatal because back() needs an element.
        ASSERT_EQ(outcomes.loginKO.size(), static_cast<std::size_t>(attempt));
        EXPECT_EQ(outcomes.loginKO.back(), kVerifyText);
    }
    EXPECT_EQ(outcomes.loginOK, 0);
    EXPECT_FALSE(Stored("users/" + uid));

    // Once the link in the mail is followed, the same sign-in goes through.
    FollowVerificationLink("nuevo@test.quorrel");
    backend.LoginFirebase("nuevo@test.quorrel", "secreto-nuevo");
    ASSERT_TRUE(WaitFor([&] { return outcomes.loginOK == 1; }));
    // Still the two refusals from before, so the accepted sign-in did not report a refusal as
    // well.
    EXPECT_EQ(outcomes.loginKO.size(), 2u);
    // The record exists only from this sign-in on. Its name is empty because registration was
    // given none.
    EXPECT_EQ(StoredUser(uid), User(uid, "", "nuevo@test.quorrel"));
}

TEST_F(SignInTest, RefusalsCarryTheServiceMessage)
{
    Person& ana = SignedIn("Ana");
    // A device of its own, so the refused attempts do not run on the controller where Ana is
    // signed in.
    FirebaseController& backend = NewBackend(_server->dataDir() / "device");
    Outcomes outcomes;
    outcomes.attach(backend);

    backend.LoginFirebase(ana.email, "wrong-password");
    ASSERT_TRUE(WaitFor([&] { return !outcomes.loginKO.empty(); }));
    // The expected text is looked up from the service's error code, so this checks that the right
    // code is translated and does not fix the wording.
    EXPECT_EQ(outcomes.loginKO.front(),
              platform::auth::spanishMessageFor(QStringLiteral("INVALID_LOGIN_CREDENTIALS")).toStdString());

    backend.RegisterNewUser(ana.email, "another-password");
    ASSERT_TRUE(WaitFor([&] { return !outcomes.registerKO.empty(); }));
    EXPECT_EQ(outcomes.registerKO.front(),
              platform::auth::spanishMessageFor(QStringLiteral("EMAIL_EXISTS")).toStdString());
    EXPECT_EQ(outcomes.loginOK, 0);
    EXPECT_TRUE(outcomes.registerOK.empty());
    // Compares the entire users node: neither refusal may add a second record or alter Ana's.
    EXPECT_EQ(Stored("users"),
              nlohmann::json({{ana.id(), {{"Id", ana.id()}, {"DisplayName", "Ana"}, {"Email", ana.email}}}}));
}

TEST_F(SignInTest, UpdateDisplayNameChangesProfileAndStoredNameOnly)
{
    Person& ana = SignedIn("Ana");
    // The group gives Ana's record a field besides the name, so the final comparison can notice if
    // the rename loses it.
    const Group group = CreateGroup({&ana});
    int updated = 0;
    ana.backend->UpdateDisplayNameOK = [&] { ++updated; };
    ana.backend->UpdateDisplayName("Ana María");
    ASSERT_TRUE(WaitFor([&] { return Stored("users/" + ana.id() + "/DisplayName") == nlohmann::json("Ana María"); }));
    // Checked without a wait: by the time the new name is seen in the tree the callback must have
    // run, and only once.
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(ana.backend->user->displayName, QStringLiteral("Ana María"));
    EXPECT_EQ(ana.backend->userApp.DisplayName, "Ana María");
    User expected(ana.id(), "Ana María", ana.email);
    // Writing back a whole record that lacked the group, instead of the name alone, would fail
    // here.
    expected.Groups = {group.IdGroup};
    EXPECT_EQ(StoredUser(ana.id()), expected);
}

TEST_F(SignInTest, UpdateDisplayNameWithoutSignedInUserDoesNothing)
{
    FirebaseController& backend = NewBackend(_server->dataDir() / "device");
    int updated = 0;
    backend.UpdateDisplayNameOK = [&] { ++updated; };
    log::Capture capture;
    backend.UpdateDisplayName("Nadie");
    // There is no event to wait for, so the queue is run once to give a wrongly queued callback
    // the chance to show up.
    QCoreApplication::processEvents();
    EXPECT_EQ(updated, 0);
    EXPECT_TRUE(capture.lines().empty());
}

// Covers an address that cannot be used at all and a well-formed one that leads to no usable
// server. Each must give its own status, and neither may report a connection.
TEST_F(SignInTest, UnusableBackendLeavesServicesDownButSwitchesAnalyticsOn)
{
    struct Case {
        std::string url;
        std::string status;
    };
    const std::vector<Case> cases = {
        {"not a server address", "UnavailableInvalid"},
        {"http://127.0.0.1:1", "UnavailableMissing"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a line logged in the first cannot satisfy a check in the
        // second.
        log::Capture capture;
        quorrel::backend::BackendSettings settings;
        settings.serverUrl = QUrl(QString::fromStdString(c.url));
        settings.dataFolder = _server->dataDir() / "device";
        FirebaseController backend(settings);
        int ready = 0;
        // Set before Start, so a connection reported at any point after it would be counted.
        backend.FirebaseConnectionOK = [&] { ++ready; };
        backend.Start();
        ASSERT_TRUE(WaitFor([&] { return capture.has("RESULT:" + c.status); })) << c.url;
        ASSERT_TRUE(WaitFor([] { return services::Analytics::IsCollectionEnabled(); }));
        EXPECT_TRUE(capture.has(log::Level::Debug, "Stat Firebase Controller"));
        EXPECT_TRUE(capture.has(log::Level::Error, "Could not resolve all Firebase dependencies: " + c.status));
        EXPECT_FALSE(backend.ConnectionOK);
        EXPECT_EQ(ready, 0);
    }
}

TEST_F(SignInTest, SettingsComeFromTheInstallationsConfiguration)
{
    config::AppConfig config;
    config.cipherKey = kTestCipherKey;
    config.dataFolder = _server->dataDir() / "profile";
    config.googleWebClientId = "123456789012-abc.apps.googleusercontent.com";
    config.googleClientSecret = "GOCSPX-test";
    config.googleTokenEndpoint = "http://127.0.0.1:1/token";
    const QUrl server(QString::fromStdString(_server->url()));
    const auto settings = quorrel::backend::BackendSettings::FromConfig(config, server, QStringLiteral("work"));
    EXPECT_EQ(settings.serverUrl, server);
    EXPECT_EQ(settings.cipherKey, kTestCipherKey);
    EXPECT_EQ(settings.credentialService, platform::credentials::CredentialStore::serviceNameForProfile("work"));
    EXPECT_EQ(settings.google.clientId, QStringLiteral("123456789012-abc.apps.googleusercontent.com"));
    EXPECT_EQ(settings.google.clientSecret, QStringLiteral("GOCSPX-test"));
    EXPECT_EQ(settings.google.tokenUrl, QUrl(QStringLiteral("http://127.0.0.1:1/token")));
    // The configuration above sets no authorization address, so the default of the settings type
    // must remain; the token address, which is set, must replace its default.
    EXPECT_EQ(settings.google.authorizationUrl, platform::google::GoogleSignInSettings().authorizationUrl);

    FirebaseController backend(settings);
    // Start is not called: the cache's path follows from the data folder as soon as the controller
    // is constructed.
    EXPECT_EQ(backend.Cache().FilePath(), config.dataFolder / "messages.json");
}

TEST_F(SignInTest, OnlyTheFirstEnabledObjectIsRegistered)
{
    quorrel::backend::BackendSettings settings;
    settings.serverUrl = QUrl(QString::fromStdString(_server->url()));
    settings.dataFolder = _server->dataDir() / "device";
    auto* first = new FirebaseController(settings);
    // The newcomer deletes itself, so it must live on the heap. QPointer turns null when its
    // object is destroyed, which lets the test see this without touching a dead pointer.
    QPointer<FirebaseController> second = new FirebaseController(settings);
    first->OnEnable();
    second->OnEnable();
    EXPECT_EQ(FirebaseController::inst, first);
    ASSERT_TRUE(WaitFor([&] { return second.isNull(); })) << "the newcomer destroys itself";
    // Checked again after the newcomer is gone: its destruction must not clear a registration that
    // belongs to the first object.
    EXPECT_EQ(FirebaseController::inst, first);
    first->OnDisable();
    EXPECT_EQ(FirebaseController::inst, nullptr);
    // Registered once more so that the delete below meets a registered object: the destructor has
    // to clear `inst` just as OnDisable does.
    first->OnEnable();
    delete first;
    EXPECT_EQ(FirebaseController::inst, nullptr);
}

// The sign-in cannot read the user's record: it reports that, writes nothing (no partial record
// through a later display-name change either), and the next sign-in tries again.
class UnreadableUserTest : public FaultyServerTest {};

TEST_F(UnreadableUserTest, ASignInWhoseUserRecordCannotBeReadFailsWritesNothingAndIsTriedAgain)
{
    const TestAccount account = _server->createVerifiedAccount("ana@test.quorrel", "secreto-ana", "");
    // Done before the sign-in, so its very first read of the record fails.
    MakeUnreadable(account.uid);
    FirebaseController& backend = NewBackend(_server->dataDir() / "device");
    Outcomes outcomes;
    outcomes.attach(backend);
    log::Capture capture;
    backend.LoginFirebase("ana@test.quorrel", "secreto-ana");
    ASSERT_TRUE(WaitFor([&] { return !outcomes.loginKO.empty(); }));
    EXPECT_EQ(outcomes.loginKO, std::vector<std::string>{kUserNotReadText});
    EXPECT_EQ(outcomes.loginOK, 0);
    // Differs from the line logged for a malformed record: here the read itself fails, so there is
    // no content to judge.
    EXPECT_TRUE(capture.has(log::Level::Error, "InitializeUserApp - User not found"));

    // What a screen would do next with an account that has no name yet.
    backend.UpdateDisplayName("Ana");
    // A refused rename is awaited through the log, since the success callback is not expected to
    // come.
    ASSERT_TRUE(WaitFor([&] { return capture.has("DisplayName not updated in RealTime Database"); }));
    // Not even a record holding only DisplayName may exist. A later sign-in could take such a
    // fragment for the user's record.
    EXPECT_FALSE(Stored("users"));

    MakeReadable(account.uid);
    // Uses the same controller on purpose: the earlier failure must not stick to it.
    backend.LoginFirebase("ana@test.quorrel", "secreto-ana");
    ASSERT_TRUE(WaitFor([&] { return outcomes.loginOK == 1; }));
    EXPECT_EQ(backend.userApp.Id, account.uid);
    EXPECT_EQ(StoredUser(account.uid)->Id, account.uid);
}

// A mail relay that takes its time: registration is reported at once, and the mail's failure
// arrives later, through FirebaseLoginKO of the same attempt.
class SlowMailRelayTest : public BackendTest {
protected:
    // Replaces the fixture's server with one that sends its mail through the relay. The relay
    // listens first, because port 0 lets the system pick a free port and serverPort() knows it
    // only afterwards.
    SlowMailRelayTest()
    {
        connect_ = QObject::connect(&_relay, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = _relay.nextPendingConnection())
                _held.push_back(socket); // says nothing: the server waits for the relay's greeting
        });
        EXPECT_TRUE(_relay.listen(QHostAddress::LocalHost, 0));
        server::app::ServerConfig config;
        config.auth.smtpUrl = "smtp://127.0.0.1:" + std::to_string(_relay.serverPort());
        // Destroys the old server before the new one is built. Assignment alone would construct
        // the new one first, and both would exist for a moment.
        _server.reset();
        _server = std::make_unique<TestServer>(config);
    }

    QTcpServer _relay;
    QMetaObject::Connection connect_;
    // Borrowed pointers: the sockets are children of _relay, which deletes them.
    std::vector<QTcpSocket*> _held;
};

TEST_F(SlowMailRelayTest, RegistrationIsReportedWithoutWaitingForTheMail)
{
    FirebaseController& backend = NewBackend(_server->dataDir() / "device");
    Outcomes outcomes;
    outcomes.attach(backend);
    const Attempt attempt = backend.RegisterNewUser("lento@test.quorrel", "secreto-lento");
    ASSERT_TRUE(WaitFor([&] { return !outcomes.registerOK.empty(); }));
    // Makes sure that the server has reached the relay, so the check below really looks at a mail
    // in progress and there is a socket to abort.
    ASSERT_TRUE(WaitFor([&] { return !_held.empty(); })) << "the server is on the relay";
    EXPECT_TRUE(outcomes.loginKO.empty()) << "the mail is still on its way";

    // Drops the connections at once, so the server's waiting ends in a failed delivery.
    for (QTcpSocket* socket : _held)
        socket->abort();
    // Given far more time than the other waits, as it depends on when the server gives up on the
    // mail.
    ASSERT_TRUE(WaitFor([&] { return !outcomes.loginKO.empty(); }, std::chrono::seconds(40)));
    ASSERT_EQ(outcomes.all.size(), 2u);
    EXPECT_EQ(outcomes.all[0], std::make_pair(attempt, std::string("REGISTERED")));
    EXPECT_EQ(outcomes.all[1].first, attempt);
    // Only the kind of outcome is fixed; the rest of the text is shown if the check fails.
    EXPECT_TRUE(outcomes.all[1].second.starts_with("KO:")) << outcomes.all[1].second;
}

} // namespace
} // namespace quorrel::test
