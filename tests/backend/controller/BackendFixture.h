#pragma once
// Backend tests run against a real quorrel-server on loopback. Each "person" is a backend object
// of its own (own database connection, sign-in client and cache folder), signed in with a
// verified account, so a case can have as many users acting at once as it needs.
//
// Waits are on conditions with a bounded timeout while the Qt event loop runs; nothing sleeps.

#include "backend/FirebaseController.h"
#include "platform/tree/Database.h"
#include "TestServer.h"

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
    [[nodiscard]] const std::string& id() const { return backend->userApp.Id; }
};

class BackendTest : public ::testing::Test {
protected:
    BackendTest();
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

    /// A started backend object with its own cache folder, not signed in.
    FirebaseController& NewBackend(const std::filesystem::path& dataFolder);
    /// A verified account signed in on a backend object of its own, with `userApp` loaded.
    Person& SignedIn(const std::string& name);
    /// Another backend object (another device) signed in as `person`.
    FirebaseController& SecondDevice(Person& person);

    /// A group of `members` (the first is the creator and administrator), as stored.
    Group CreateGroup(const std::vector<Person*>& members, const std::string& name = "Amigos");
    /// Joins `person` to `groupId`; returns the text of JoinOK or JoinKO, prefixed "OK:" / "KO:".
    std::string Join(Person& person, const std::string& groupId);

    /// The stored value at `path` as the server holds it (none when absent).
    std::optional<nlohmann::json> Stored(const std::string& path);
    std::optional<Group> StoredGroup(const std::string& groupId);
    std::optional<Chat> StoredChat(const std::string& chatId);
    std::optional<User> StoredUser(const std::string& userId);

    std::unique_ptr<TestServer> _server;
    std::vector<std::unique_ptr<Person>> _people;
    std::vector<std::unique_ptr<QTemporaryDir>> _folders;
    std::vector<FirebaseController*> _backends;

private:
    tree::Database& Inspector();
    std::unique_ptr<tree::Database> _inspector;
    int _accounts = 0;
};

} // namespace quorrel::test
