#pragma once
// Backend tests run against a real quorrel-server on loopback. Each "person" is a backend object
// of its own (own database connection, sign-in client and cache folder), signed in with a
// verified account, so a case can have as many users acting at once as it needs.
//
// Waits are on conditions with a bounded timeout while the Qt event loop runs; nothing sleeps.

#include "TestServer.h"
#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "platform/tree/Database.h"
#include "records/JsonForm.h"
#include "server/app/ServerConfig.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorrel::test {

inline constexpr const char* kTestCipherKey = "TestKey0123456789abcdefghijklmno";

struct Person {
    std::string name;
    std::string email;
    std::string password;
    std::unique_ptr<QTemporaryDir> folder;
    FirebaseController* backend = nullptr; // owned by the fixture
    QString credentialService;             // its backend's entries in the session's credential store
    [[nodiscard]] const std::string& id() const { return backend->userApp.Id; }
};

/// Rules that let a case make reads fail and writes be refused, record by record: a read of
/// users/{id}, groups/{id} or chats/{id} (the chat's Messages list stays readable) is refused
/// while "unreadable/{id}" exists, a write there while "frozen/{id}" exists. Messages are open
/// to every signed-in user. Queries over "users" are refused (nothing grants a read of it whole).
nlohmann::json FaultRules();

/// Children reported by a listener of the operator's, in order, each with its value then.
struct ChildReports {
    std::vector<std::pair<std::string, nlohmann::json>> children;
};

/// What one message listener delivered, in order.
struct Received {
    std::vector<std::shared_ptr<const Message>> messages;
    std::vector<std::string> errors;
    [[nodiscard]] const Message* find(const std::string& id) const;
};

class BackendTest : public ::testing::Test {
protected:
    BackendTest();
    /// A server that applies these database rules (the operator still reads and writes all).
    explicit BackendTest(const nlohmann::json& rules);
    ~BackendTest() override;

    /// Runs the event loop until `condition` holds; false after `timeout`.
    static bool WaitFor(const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(15));

    /// Awaits a task on the event loop (bounded by the operations' own timeouts).
    template <typename T>
    static T Await(QCoro::Task<T> task)
    {
        // waitFor() wants a default-constructible result; the tree's results are not.
        std::optional<T> result;
        QCoro::waitFor([](QCoro::Task<T> inner, std::optional<T>& out) -> QCoro::Task<> {
            out.emplace(co_await std::move(inner));
        }(std::move(task), result));
        return std::move(*result);
    }
    static void Await(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

    /// A started backend object with its own cache folder, not signed in.
    FirebaseController& NewBackend(const std::filesystem::path& dataFolder);
    /// A verified account signed in on a backend object of its own, with `userApp` loaded.
    Person& SignedIn(const std::string& name);
    /// Another backend object (another device) signed in as `person`.
    FirebaseController& SecondDevice(Person& person);

    /// A group of `members` (the first is the creator and administrator), as stored.
    Group CreateGroup(const std::vector<Person*>& members, const std::string& name = "Amigos",
                      const std::string& previousEdition = {});
    /// Joins `person` to `groupId`; returns the text of JoinOK or JoinKO, prefixed "OK:" / "KO:".
    std::string Join(Person& person, const std::string& groupId);

    /// Sends `text` as `person` into `chatId`; returns the id once the chat lists the message.
    std::string Send(Person& person, const std::string& chatId, const std::string& text);
    /// Sends `message` as it is (its sender included) from `person`'s backend; its id once listed.
    std::string Post(Person& person, const Message& message);
    /// Listens to `chat` on `backend` (replacing its message listener).
    std::shared_ptr<Received> Listen(FirebaseController& backend, const Chat& chat);
    /// Runs the draw as `person`; "OK", or "KO:" and the text.
    std::string RunRaffle(Person& person, const std::string& groupId);
    /// `actor` takes `leaving` out of `group`; the action's flag.
    std::optional<bool> Leave(FirebaseController& actor, const User& leaving, const Group& group);

    /// The stored value at `path` as the server holds it (none when absent).
    std::optional<nlohmann::json> Stored(const std::string& path);
    /// Writes `value` at `path` with the operator's rights (null removes).
    void Write(const std::string& path, const nlohmann::json& value);
    std::optional<Group> StoredGroup(const std::string& groupId);
    std::optional<Chat> StoredChat(const std::string& chatId);
    std::optional<User> StoredUser(const std::string& userId);
    /// Listens, as the operator, to the children added under `path` from now on (and those there).
    std::shared_ptr<ChildReports> WatchChildren(const std::string& path);

    /// Applied to the settings of every backend object this fixture makes.
    std::function<void(quorrel::backend::BackendSettings&)> _adjustSettings;
    std::unique_ptr<QTemporaryDir> _rulesFolder;
    std::unique_ptr<TestServer> _server;
    std::vector<std::unique_ptr<Person>> _people;
    std::vector<std::unique_ptr<QTemporaryDir>> _folders;
    std::vector<FirebaseController*> _backends;

private:
    QString _lastCredentialService;
    tree::Database& Inspector();
    std::unique_ptr<tree::Database> _inspector;
    int _accounts = 0;
};

/// A server with FaultRules(), and the switches they offer.
class FaultyServerTest : public BackendTest {
protected:
    FaultyServerTest() : BackendTest(FaultRules()) {}
    void MakeUnreadable(const std::string& id) { Write("unreadable/" + id, true); }
    void MakeReadable(const std::string& id) { Write("unreadable/" + id, nullptr); }
    void Freeze(const std::string& id) { Write("frozen/" + id, true); }
};

} // namespace quorrel::test
