#pragma once
// Several people, each with a whole app of their own (main screen, backend object, notice banner,
// confirmation panel, Manager), signed in against one real embedded server and driven by one
// TestClock. For the group screens: the group list, the group screen, the draw, membership and
// the chat list.
//
// Network results arrive through the Qt event loop in real time; the app's own waits pass only
// when the test advances the clock.

#include "TestServer.h"
#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "platform/clock/TestClock.h"
#include "platform/credentials/CredentialStore.h"
#include "platform/preferences/PreferencesStore.h"
#include "presentation/ConfirmationController.h"
#include "presentation/MessageController.h"
#include "presentation/ThemeManager.h"
#include "screens/MainScreen.h"
#include "screens/Manager.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GroupUI;

namespace quorrel::test {

struct Person {
    Person(const QString& name, const QString& folder, clock::Clock& clock);
    ~Person();

    QString name;
    QString email;
    QString password;
    std::string id;
    std::unique_ptr<preferences::PreferencesStore> preferences;
    std::unique_ptr<platform::credentials::CredentialStore> credentials;
    MainScreen screen;
    std::unique_ptr<ThemeManager> themeManager;
    std::unique_ptr<Controllers::MessageController> messageController;
    std::unique_ptr<ConfirmationController> confirmationController;
    FirebaseController* backend = nullptr;
    std::unique_ptr<Manager> manager;
    std::vector<QString> notices; // every notice the banner showed, in order

    [[nodiscard]] bool noticeShown(const QString& text) const;
    // The group names of a list, in list order.
    [[nodiscard]] static std::vector<std::string> names(const ui::ItemList& list);
    // The item of the group with that name, or null.
    [[nodiscard]] static GroupUI* groupItem(const ui::ItemList& list, const std::string& groupName);
};

class GroupsFixture : public testing::Test {
protected:
    GroupsFixture();
    explicit GroupsFixture(const server::app::ServerConfig& config);
    ~GroupsFixture() override;

    // A verified account, its app started and signed in by email, on the home view.
    Person& SignedIn(const QString& name);
    // The same person's app started again on the same data folder (a restart), signed in and home.
    Person& Restarted(Person& person);
    // A group made through `admin`'s backend as the group editor makes it (admin first among the
    // members); returns it as stored.
    Group MakeGroup(Person& admin, const std::string& groupName, const std::vector<Person*>& others = {},
                    const std::string& drawDate = "24/12/2026");
    // The stored group, read through `person`'s backend.
    std::optional<Group> StoredGroup(Person& person, const std::string& idGroup);
    // Writes `value` at `path` as the server's operator, past the access rules (what no app can
    // write: a record another program spoilt).
    void WriteAsOperator(const std::string& path, const nlohmann::json& value);
    // Stores a group's state through `admin`'s backend and waits until it is stored.
    void SetStoredState(Person& admin, const std::string& idGroup, Group::GroupType state);
    // Sends a text as `sender` into chat `idChat` and waits until it is stored.
    void SendText(Person& sender, const std::string& idChat);
    // Runs the draw of `group` through `admin`'s backend (not the screens).
    void Draw(Person& admin, const std::string& idGroup);

    // Processes events and advances the clock in 0.1 s steps until `done`; fails after 20 s.
    void driveUntil(const std::function<bool()>& done, const char* what);
    // Processes events (real time) without moving the clock, until `done` or 20 s.
    void waitFor(const std::function<bool()>& done, const char* what);
    // Opens the group `groupName` from the home view by touching its item.
    void OpenGroup(Person& person, const std::string& groupName);

    log::Capture logs{true};

private:
    void StartApp(Person& person);

protected:
    TestServer server;
    clock::TestClock clock;
    QTemporaryDir folder;
    std::deque<std::unique_ptr<Person>> people;
};

} // namespace quorrel::test
