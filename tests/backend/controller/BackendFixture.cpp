/*
 * Runs a real server for each case and gives it signed-in people whose callback-style actions
 * become plain calls that return an outcome. Those calls start the action on a backend object,
 * then run the Qt event loop until the callback has fired or the time is up. Checks read the
 * records back through a separate connection with the operator's token, so they depend neither on
 * a person's rights nor on a client's cache. The application object must exist before the server
 * and the backends, and teardown runs the other way: pool jobs, backends, inspector, server.
 */
#include "BackendFixture.h"

#include "records/JsonForm.h"
#include "server/app/ServerConfig.h"

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <fstream>

namespace quorrel::test {

namespace {
// Makes the application object once per process; later fixtures find it and reuse it. The
// arguments are static because QCoreApplication keeps references to argc and argv, which must stay
// valid for as long as it lives.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "backend-tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr)
        new QCoreApplication(argc, argv);
}
} // namespace

// The switches under "unreadable" and "frozen" get no rule of their own, so signed-in users cannot
// read or write them; the operator sets them.
nlohmann::json FaultRules()
{
    // The variable goes into the rule text unquoted, so the server fills in the key of the record
    // being accessed. With "$uid" the read rule ends in child('unreadable').child($uid).exists(),
    // which looks at the switch for that one user.
    const auto guarded = [](const std::string& variable) {
        return nlohmann::json{{".read", "auth != null && !root.child('unreadable').child(" + variable + ").exists()"},
                              {".write", "auth != null && !root.child('frozen').child(" + variable + ").exists()"}};
    };
    // A grant deeper in the tree adds to what the parent allows, so the list stays readable while
    // the chat around it is refused.
    nlohmann::json chat = guarded("$chatId");
    chat["Messages"] = {{".read", "auth != null"}};
    return {{"rules",
             {{"users", {{"$uid", guarded("$uid")}}},
              {"groups", {{"$groupId", guarded("$groupId")}}},
              {"chats", {{"$chatId", chat}}},
              {"messages", {{".read", "auth != null"}, {".write", "auth != null"}}}}}};
}

BackendTest::BackendTest()
{
    EnsureApplication();
    _server = std::make_unique<TestServer>();
}

BackendTest::BackendTest(const nlohmann::json& rules)
{
    EnsureApplication();
    _rulesFolder = std::make_unique<QTemporaryDir>();
    const std::filesystem::path file = _rulesFolder->filePath(QStringLiteral("rules.json")).toStdString();
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete before the server is built with it.
    std::ofstream(file) << rules.dump(2);
    server::app::ServerConfig config;
    config.rulesFile = file;
    _server = std::make_unique<TestServer>(config);
}

// Returns the first match or null. The pointer belongs to this object's list and is good while
// that list keeps the message.
const Message* Received::find(const std::string& id) const
{
    for (const auto& message : messages)
        if (message->id == id)
            return message.get();
    return nullptr;
}

BackendTest::~BackendTest()
{
    // The application object lives on: nothing waits for the worker pool at exit, and a job still
    // running then (a waveform's pictures load an image plugin) crashed the process as it ended.
    QThreadPool::globalInstance()->waitForDone();
    // The backends are raw pointers and must go here, in the body: the server is still up, and the
    // cache folders they use are removed afterwards, when the members are destroyed.
    for (FirebaseController* backend : _backends)
        delete backend;
    _inspector.reset();
    _server.reset();
}

// Callbacks run inside this call, since it processes events between checks. The condition may
// itself wait on the event loop, as those that call Stored() do.
bool BackendTest::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    return QTest::qWaitFor(condition, static_cast<int>(timeout.count()));
}

FirebaseController& BackendTest::NewBackend(const std::filesystem::path& dataFolder)
{
    quorrel::backend::BackendSettings settings;
    settings.serverUrl = QUrl(QString::fromStdString(_server->url()));
    settings.cipherKey = kTestCipherKey;
    settings.dataFolder = dataFolder;
    // Test processes share the session's credential store: each backend gets entries of its own.
    settings.credentialService =
        QStringLiteral("QuorrelTest-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Runs after the defaults are filled in, so a case can override any of them. The credential
    // service is recorded afterwards to pick up such a change.
    if (_adjustSettings)
        _adjustSettings(settings);
    _lastCredentialService = settings.credentialService;
    auto* backend = new FirebaseController(settings);
    // Registered before it starts, so the destructor deletes it even if it never becomes ready.
    _backends.push_back(backend);
    backend->Start();
    EXPECT_TRUE(WaitFor([backend] { return backend->ConnectionOK; })) << "backend services never ready";
    return *backend;
}

Person& BackendTest::SignedIn(const std::string& name)
{
    auto person = std::make_unique<Person>();
    person->name = name;
    std::string local = name;
    // The character is taken as unsigned because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(local.begin(), local.end(), local.begin(), [](unsigned char c) { return std::tolower(c); });
    // The counter keeps accounts apart when a name repeats: a first "Ana" gets the local part
    // "ana1", a second one "ana2".
    person->email = local + std::to_string(++_accounts) + "@test.quorrel";
    person->password = "secreto-" + local;
    (void)_server->createVerifiedAccount(person->email, person->password, name);
    person->folder = std::make_unique<QTemporaryDir>();
    person->backend = &NewBackend(person->folder->path().toStdString());
    // Copied straight away, because the next NewBackend() call overwrites the remembered name.
    person->credentialService = _lastCredentialService;
    bool signedIn = false;
    person->backend->FirebaseLoginOK = [&signedIn](FirebaseController::Attempt) { signedIn = true; };
    person->backend->LoginFirebase(person->email, person->password);
    EXPECT_TRUE(WaitFor([&] { return signedIn; })) << name << " never signed in";
    // The handler refers to a local variable, so it must be cleared before returning; a later
    // sign-in on this backend would otherwise write to a dead stack frame.
    person->backend->FirebaseLoginOK = nullptr;
    // People are held by pointer, so the returned reference stays valid when the vector grows.
    _people.push_back(std::move(person));
    return *_people.back();
}

// The person's own backend and credential service stay those of the first device; this one has its
// own folder and credential entries, and the fixture owns both folder and backend.
FirebaseController& BackendTest::SecondDevice(Person& person)
{
    _folders.push_back(std::make_unique<QTemporaryDir>());
    FirebaseController& backend = NewBackend(_folders.back()->path().toStdString());
    bool signedIn = false;
    backend.FirebaseLoginOK = [&signedIn](FirebaseController::Attempt) { signedIn = true; };
    backend.LoginFirebase(person.email, person.password);
    EXPECT_TRUE(WaitFor([&] { return signedIn; })) << person.name << " never signed in on a second device";
    backend.FirebaseLoginOK = nullptr;
    return backend;
}

Group BackendTest::CreateGroup(const std::vector<Person*>& members, const std::string& name,
                               const std::string& previousEdition)
{
    std::vector<std::string> ids;
    for (const Person* member : members)
        ids.push_back(member->id());
    std::string groupId;
    members.front()->backend->CreateGroup(
        Group(name, ids, "24/12/2026", "25/12/2026", "20 €", ids.front()),
        [&](const std::string& key) { groupId = key; },
        [](const FirebaseController::BackendError& error) { ADD_FAILURE() << "CreateGroup failed: " << error.message; },
        previousEdition);
    EXPECT_TRUE(WaitFor([&] { return !groupId.empty(); }));
    // The id can be reported before the members' records are up to date. Each one must list the
    // group exactly once, so a duplicate entry fails as a missing one does.
    for (const std::string& id : ids)
        EXPECT_TRUE(WaitFor([&] {
            const auto user = StoredUser(id);
            return user && std::count(user->Groups.begin(), user->Groups.end(), groupId) == 1;
        })) << "group never added to "
            << id;
    // Read back instead of built here, so the caller gets the ids the creation assigned. An absent
    // group comes back as an empty one.
    return StoredGroup(groupId).value_or(Group());
}

std::string BackendTest::Join(Person& person, const std::string& groupId)
{
    auto outcome = std::make_shared<std::optional<std::string>>();
    person.backend->JoinToGroup(
        groupId, [outcome](const std::string& text) { *outcome = "OK:" + text; },
        [outcome](const std::string& text) { *outcome = "KO:" + text; });
    EXPECT_TRUE(WaitFor([&] { return outcome->has_value(); })) << "the join never ended";
    return outcome->value_or("none");
}

std::string BackendTest::Send(Person& person, const std::string& chatId, const std::string& text)
{
    return Post(person, Message(text, person.id(), "", "24/12/2026 10:00:00", chatId, "text"));
}

// The id is taken from the end of the chat's list once that list has grown, so nobody else may
// post to the same chat meanwhile. The result is empty if the chat is absent or lists nothing.
std::string BackendTest::Post(Person& person, const Message& message)
{
    const std::string& chatId = message.idChat;
    const std::size_t before = StoredChat(chatId).value_or(Chat()).Messages.size();
    auto stored = std::make_shared<bool>(false);
    person.backend->SendMessage(
        message, [stored] { *stored = true; },
        [](const FirebaseController::BackendError& error) {
            ADD_FAILURE() << "SendMessage failed: " << error.message;
        });
    // Both signals are needed: the sender's callback and the operator's view of the list travel on
    // different connections and can arrive in either order.
    EXPECT_TRUE(WaitFor([&] { return *stored && StoredChat(chatId).value_or(Chat()).Messages.size() > before; }))
        << "message never listed in " << chatId;
    const auto chat = StoredChat(chatId);
    return chat && !chat->Messages.empty() ? chat->Messages.back() : std::string();
}

// Returns at once, with nothing awaited. The result fills up as the event loop runs, and the
// listener's callbacks share ownership of it.
std::shared_ptr<Received> BackendTest::Listen(FirebaseController& backend, const Chat& chat)
{
    auto received = std::make_shared<Received>();
    backend.ListenForMessages(
        [received](std::shared_ptr<const Message> message) { received->messages.push_back(std::move(message)); },
        [received](const FirebaseController::BackendError& error) { received->errors.push_back(error.message); }, chat);
    return received;
}

std::string BackendTest::RunRaffle(Person& person, const std::string& groupId)
{
    auto outcome = std::make_shared<std::optional<std::string>>();
    person.backend->Raffle(
        groupId, [outcome] { *outcome = "OK"; }, [outcome](const std::string& text) { *outcome = "KO:" + text; });
    EXPECT_TRUE(WaitFor([&] { return outcome->has_value(); })) << "the draw never ended";
    return outcome->value_or("none");
}

// An empty result means the action never answered, which is different from an answer of false.
std::optional<bool> BackendTest::Leave(FirebaseController& actor, const User& leaving, const Group& group)
{
    auto outcome = std::make_shared<std::optional<bool>>();
    actor.LeaveGroup(leaving, group, [outcome](bool left) { *outcome = left; });
    EXPECT_TRUE(WaitFor([&] { return outcome->has_value(); })) << "the leave never ended";
    return *outcome;
}

// A failed ASSERT leaves this function and not the calling case, which continues with the old
// value in place.
void BackendTest::Write(const std::string& path, const nlohmann::json& value)
{
    const auto written = Await(Inspector().reference(QString::fromStdString(path)).setValue(value));
    ASSERT_TRUE(written.ok()) << "write of " << path << " failed";
}

// Created on first use and kept for the rest of the case, with the token set before anything is
// read.
tree::Database& BackendTest::Inspector()
{
    if (!_inspector) {
        // The operator token reads everything, whatever the rules of a case say.
        _inspector = std::make_unique<tree::Database>(QUrl(QString::fromStdString(_server->url())));
        _inspector->setIdToken(QString::fromStdString(_server->operatorToken()));
    }
    return *_inspector;
}

// A refused or broken read also gives nullopt, but records a failure first, so a check that
// something is gone cannot pass because of it.
std::optional<nlohmann::json> BackendTest::Stored(const std::string& path)
{
    auto read = Await(Inspector().reference(QString::fromStdString(path)).getValue());
    EXPECT_TRUE(read.ok()) << "read of " << path
                           << " failed: " << (read.ok() ? std::string() : read.error().text().toStdString());
    if (!read.ok())
        return std::nullopt;
    return read.value();
}

std::shared_ptr<ChildReports> BackendTest::WatchChildren(const std::string& path)
{
    auto reports = std::make_shared<ChildReports>();
    // Stays attached until the inspector goes with the fixture.
    Inspector()
        .reference(QString::fromStdString(path))
        .onChildAdded([reports](const QString& key, const nlohmann::json& value) {
            reports->children.emplace_back(key.toStdString(), value);
        });
    return reports;
}

// Absence is passed on as nullopt and not turned into an empty record, so cases can tell a deleted
// group from a bare one. The two functions below do the same.
std::optional<Group> BackendTest::StoredGroup(const std::string& groupId)
{
    const auto value = Stored("groups/" + groupId);
    if (!value)
        return std::nullopt;
    return records::GroupFromJsonValue(*value);
}

std::optional<Chat> BackendTest::StoredChat(const std::string& chatId)
{
    const auto value = Stored("chats/" + chatId);
    if (!value)
        return std::nullopt;
    return records::ChatFromJsonValue(*value);
}

std::optional<User> BackendTest::StoredUser(const std::string& userId)
{
    const auto value = Stored("users/" + userId);
    if (!value)
        return std::nullopt;
    return records::UserFromJsonValue(*value);
}

} // namespace quorrel::test
