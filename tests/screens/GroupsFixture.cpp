/*
 * Runs one complete app per person against a shared embedded server and gives the tests blocking
 * helpers to act through those apps. An account is created first, then StartApp connects a backend
 * and a Manager to the person's screen and goes through the login form; a restart repeats this
 * with a new Person on the same folder. The helpers that change something poll until the effect
 * has arrived, so a test can check it on its next line. A timeout ends only the helper that was
 * waiting: the failure is recorded and the calling test carries on.
 */
#include "GroupsFixture.h"

#include "platform/tree/Database.h"
#include "presentation/BuiltInThemes.h"
#include "screens/items/GroupUI.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QUuid>
#include <qcoro/qcorotask.h>

namespace quorrel::test {

namespace {
// Measured in real time in both polling loops, including the one that moves the test clock.
constexpr int kRealTimeoutMs = 20000;
}

// Prepares everything except the backend and the Manager, which StartApp adds once the server's
// address is known. Until then both pointers are null.
Person::Person(const QString& personName, const QString& folder, clock::Clock& clock)
    : name(personName), email(personName.toLower() + QStringLiteral("@example.com")),
      password(QStringLiteral("secreto-de-") + personName.toLower())
{
    // Preferences live in the person's folder and so survive a restart. The credential service
    // below gets a new random name for each Person, so a restarted app finds no saved login, which
    // is why StartApp can count on the sign-in panel.
    preferences = preferences::PreferencesStore::atFile(folder + QStringLiteral("/preferences.ini"));
    // A credential service of its own per person and run, so nobody sees another's entries.
    credentials = std::make_unique<platform::credentials::CredentialStore>(
        QStringLiteral("QuorrelGroupsTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    themeManager = std::make_unique<ThemeManager>(presentation::builtInThemeCatalog(), *preferences);
    messageController = std::make_unique<Controllers::MessageController>(*screen.notice, clock);
    confirmationController = std::make_unique<ConfirmationController>(*screen.confirmation);
    // A notice can appear in two ways: the text changes while the panel is up, or the panel
    // appears with its text already set. Both signals lead here, and text set on a hidden panel is
    // not counted until the panel shows. The lambda keeps `this`, so a Person must stay at one
    // address.
    auto record = [this] {
        if (screen.notice->PanelMessage->visible())
            notices.push_back(screen.notice->TextMessage->text());
    };
    QObject::connect(screen.notice->TextMessage, &ui::Text::textChanged, record);
    QObject::connect(screen.notice->PanelMessage, &ui::Element::visibleChanged, record);
}

Person::~Person()
{
    // The Manager holds references to the backend, the screen and the controllers, so it goes
    // first. The backend is a raw pointer owned by this struct and is deleted by hand.
    manager.reset();
    delete backend;
}

bool Person::noticeShown(const QString& text) const
{
    // Searches the whole history, so a notice that has already disappeared still counts, and so
    // does one from an earlier step of the same test.
    return std::find(notices.begin(), notices.end(), text) != notices.end();
}

std::vector<std::string> Person::names(const ui::ItemList& list)
{
    std::vector<std::string> result;
    for (int row = 0; row < list.count(); ++row)
        result.push_back(list.itemAt<GroupUI>(row)->GetGroupName());
    return result;
}

// With two groups of the same name, the first row wins.
GroupUI* Person::groupItem(const ui::ItemList& list, const std::string& groupName)
{
    for (int row = 0; row < list.count(); ++row)
        if (auto* item = list.itemAt<GroupUI>(row); item->GetGroupName() == groupName)
            return item;
    return nullptr;
}

GroupsFixture::GroupsFixture() = default;

GroupsFixture::GroupsFixture(const server::app::ServerConfig& config) : server(config) {}

GroupsFixture::~GroupsFixture()
{
    // Apps go before the server they talk to.
    people.clear();
}

// The name also serves as the folder name, so it must be unique within a test. The returned
// reference stays valid while further people are added, because each Person is held by its own
// pointer.
Person& GroupsFixture::SignedIn(const QString& name)
{
    const QString personFolder = folder.filePath(name);
    QDir().mkpath(personFolder);
    auto& person = *people.emplace_back(std::make_unique<Person>(name, personFolder, clock));
    person.id =
        server.createVerifiedAccount(person.email.toStdString(), person.password.toStdString(), name.toStdString()).uid;
    StartApp(person);
    return person;
}

// The Person passed in is destroyed here. Callers must go on with the returned reference and
// replace any pointer they kept to the old one.
Person& GroupsFixture::Restarted(Person& person)
{
    const auto found = std::find_if(people.begin(), people.end(), [&](const auto& p) { return p.get() == &person; });
    EXPECT_NE(found, people.end());
    // Copied first, because `person` no longer exists after the reset.
    const QString name = person.name;
    const std::string id = person.id;
    found->reset(new Person(name, folder.filePath(name), clock));
    Person& again = **found;
    again.id = id;
    StartApp(again);
    return again;
}

void GroupsFixture::StartApp(Person& person)
{
    const QString personFolder = folder.filePath(person.name);
    backend::BackendSettings settings;
    settings.serverUrl = QUrl(QString::fromStdString(server.url()));
    settings.dataFolder = (personFolder + QStringLiteral("/data")).toStdString();
    settings.credentialService = person.credentials->serviceName();
    person.backend = new FirebaseController(settings);
    person.manager = std::make_unique<Manager>(
        Manager::Companions{person.screen, *person.backend, clock, *person.credentials, *person.themeManager,
                            *person.messageController, *person.confirmationController});
    person.backend->Start();
    clock.endFrame();
    // Becoming ready depends on the network alone, so the clock stands still. The two later steps
    // also include waits of the app itself and therefore need driveUntil.
    waitFor([&] { return person.backend->ConnectionOK; }, "the backend to be ready");
    driveUntil([&] { return person.screen.login->PanelLogin->visible(); }, "the sign-in panel");
    person.screen.login->EmailText->setText(person.email);
    person.screen.login->PasswordText->setText(person.password);
    person.screen.login->BtLogin->click();
    // The home panel alone is not enough: the title panel must be gone too before the app counts
    // as being on the home view.
    driveUntil(
        [&] { return person.screen.home->PanelGroups->visible() && !person.screen.title->PanelTitle->visible(); },
        "the home view");
}

Group GroupsFixture::MakeGroup(Person& admin, const std::string& groupName, const std::vector<Person*>& others,
                               const std::string& drawDate)
{
    std::vector<std::string> members{admin.id};
    for (const Person* other : others)
        members.push_back(other->id);
    std::optional<std::string> created;
    admin.backend->CreateGroup(
        Group(groupName, members, drawDate, "06/01/2027", "20 €", admin.id),
        [&](const std::string& id) { created = id; },
        [](const FirebaseController::BackendError& error) { ADD_FAILURE() << "group not created: " << error.message; });
    waitFor([&] { return created.has_value(); }, "the group to be created");
    // Every member's record names the group once its own write is in.
    for (const std::string& member : members) {
        // The creation callback can come before every member's record names the group, so each
        // record is read again from the server until it does.
        waitFor(
            [&] {
                const auto user = QCoro::waitFor(admin.backend->GetUser(member));
                return user && std::find(user->Groups.begin(), user->Groups.end(), *created) != user->Groups.end();
            },
            "the group in every member's record");
    }
    auto stored = StoredGroup(admin, *created);
    EXPECT_TRUE(stored.has_value());
    // An empty group lets the test continue to its own checks after the failure recorded above.
    return stored.value_or(Group{});
}

std::optional<Group> GroupsFixture::StoredGroup(Person& person, const std::string& idGroup)
{
    return QCoro::waitFor(person.backend->GetGroup(idGroup));
}

void GroupsFixture::WriteAsOperator(const std::string& path, const nlohmann::json& value)
{
    // A separate connection with the operator's token, so no person's session is involved in the
    // write.
    tree::Database operatorAccess(QUrl(QString::fromStdString(server.url())));
    operatorAccess.setIdToken(QString::fromStdString(server.operatorToken()));
    const auto written = QCoro::waitFor(operatorAccess.reference(QString::fromStdString(path)).setValue(value));
    ASSERT_TRUE(written.ok()) << "write of " << path << " failed";
}

void GroupsFixture::SetStoredState(Person& admin, const std::string& idGroup, Group::GroupType state)
{
    admin.backend->UpdateGroupState(idGroup, state);
    // UpdateGroupState takes no callback here, so the stored group is read repeatedly. The group
    // must exist, since the result is dereferenced unchecked.
    waitFor([&] { return StoredGroup(admin, idGroup)->State == state; }, "the state stored");
}

void GroupsFixture::SendText(Person& sender, const std::string& idChat)
{
    // The flag is shared with the callback, so it remains valid even if the answer comes after
    // this function has given up waiting.
    auto stored = std::make_shared<bool>(false);
    sender.backend->SendMessage(
        Message("hola", sender.id, "", "24/12/2026 10:00:00", idChat, "text"), [stored] { *stored = true; },
        [](const FirebaseController::BackendError& error) { ADD_FAILURE() << error.message; });
    waitFor([&] { return *stored; }, "the message stored");
}

void GroupsFixture::Draw(Person& admin, const std::string& idGroup)
{
    bool done = false;
    // A refusal is recorded as a failure but leaves `done` false, so the wait below then runs to
    // its limit.
    admin.backend->Raffle(
        idGroup, [&] { done = true; }, [](const std::string& error) { ADD_FAILURE() << "draw refused: " << error; });
    waitFor([&] { return done; }, "the draw");
}

void GroupsFixture::driveUntil(const std::function<bool()>& done, const char* what)
{
    const QDeadlineTimer deadline(kRealTimeoutMs);
    while (!done()) {
        ASSERT_FALSE(deadline.hasExpired()) << "timed out waiting for " << what;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Ten passes amount to one second of the app's time, however little real time they take.
        clock.advance(0.1);
    }
}

void GroupsFixture::waitFor(const std::function<bool()>& done, const char* what)
{
    const QDeadlineTimer deadline(kRealTimeoutMs);
    while (!done()) {
        ASSERT_FALSE(deadline.hasExpired()) << "timed out waiting for " << what;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents returns at once when nothing is pending, so the short sleep keeps the loop
        // from spinning at full load.
        QThread::msleep(1);
    }
}

void GroupsFixture::OpenGroup(Person& person, const std::string& groupName)
{
    auto& list = *person.screen.groupList->GridGroups;
    waitFor([&] { return Person::groupItem(list, groupName) != nullptr; }, "the group in the active list");
    // Only the active list is searched, so an archived group cannot be opened this way. The panel
    // must show as soon as the click returns; the chats may still be loading then.
    Person::groupItem(list, groupName)->findChild<ui::Button*>(QStringLiteral("_button"))->click();
    ASSERT_TRUE(person.screen.groupScreen->PanelChats->visible());
}

} // namespace quorrel::test
