// Chats and messages: reader entries, naming, the cache, deletion by the last reader, the
// repeated reads and the listeners.
#include "BackendFixture.h"
#include "ServerProxy.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

namespace quorrel::test {
namespace {

// Runs chats and messages through a backend connected to a test server and checks both ends: the
// stored tree, through Stored, StoredChat and Readers, and the device, through what its listener
// received and its Cache(). A typical test calls SetUpDrawnGroup, since the member pointers are
// null before it, then writes with Send, Post or Write and opens a chat with Listen. Results
// arrive asynchronously, so WaitFor has to see them before they are compared. Tests that count
// reads put a ServerProxy before the server and set _adjustSettings before creating the second
// device that is to go through it.
class MessagesTest : public BackendTest {
protected:
    // Ana, Bea and Carla in a drawn group.
    void SetUpDrawnGroup()
    {
        // Addresses are kept, so the Person objects that SignedIn hands out must stay in place for
        // the whole test, also when a later call signs in Dani.
        ana = &SignedIn("Ana");
        bea = &SignedIn("Bea");
        carla = &SignedIn("Carla");
        const Group created = CreateGroup({ana, bea, carla});
        ASSERT_EQ(RunRaffle(*ana, created.IdGroup), "OK");
        // Read again after the draw, because `created` dates from before it and PersonalChatOf
        // needs the personal chats that follow the group chat in the list.
        group = *StoredGroup(created.IdGroup);
        groupChat = *StoredChat(group.Chats.front());
    }

    // The personal chat in which `receiver` gets a present; its giver.
    std::pair<Chat, Person*> PersonalChatOf(Person* receiver)
    {
        // Starts at 1 because place 0 holds the group chat, which SetUpDrawnGroup keeps in
        // `groupChat`.
        for (std::size_t i = 1; i < group.Chats.size(); ++i) {
            const Chat chat = *StoredChat(group.Chats[i]);
            // The order of Members carries the roles in a personal chat: the giver comes first and
            // the receiver last. Comparing the last one finds the chat in which this person
            // receives, not the one in which they give.
            if (chat.Members.back().idUser == receiver->id()) {
                for (Person* person : {ana, bea, carla})
                    if (person->id() == chat.Members.front().idUser)
                        return {chat, person};
            }
        }
        // ASSERT macros need a function that returns void, so the failure is recorded here and the
        // function goes on to return an empty chat with a null giver.
        ADD_FAILURE() << "no personal chat for " << receiver->name;
        return {Chat(), nullptr};
    }

    // Reads the tree anew on each call, so it can be polled inside WaitFor. The result is empty
    // when the node is not there, as after the record's deletion.
    std::optional<nlohmann::json> Readers(const std::string& messageId)
    {
        return Stored("messages/" + messageId + "/remainingReaders");
    }

    // Null until SetUpDrawnGroup has run. Tests that sign in people of their own declare local
    // references with the same names, which hide these.
    Person* ana = nullptr;
    Person* bea = nullptr;
    Person* carla = nullptr;
    Group group;
    // A copy taken right after the draw: its Messages list does not grow with later sends, so
    // tests call StoredChat again when they need the current list.
    Chat groupChat;
};

TEST_F(MessagesTest, EveryChatMemberIsAReaderOfANewMessage)
{
    SetUpDrawnGroup();
    const std::string inGroup = Send(*bea, groupChat.IdChat, "hola a todos");
    // nlohmann turns a list of pairs that begin with strings into an object, so this expects a map
    // from each id to itself, not an array. The writer, Bea, has an entry too.
    EXPECT_EQ(Readers(inGroup),
              nlohmann::json({{ana->id(), ana->id()}, {bea->id(), bea->id()}, {carla->id(), carla->id()}}));

    const auto chatAndGiver = PersonalChatOf(ana);
    const Chat personal = chatAndGiver.first;
    Person* giver = chatAndGiver.second;
    const std::string inPersonal = Send(*ana, personal.IdChat, "gracias");
    // The personal chat has two members, so the third person of the group must not appear among
    // the readers.
    EXPECT_EQ(Readers(inPersonal), nlohmann::json({{ana->id(), ana->id()}, {giver->id(), giver->id()}}));
    const Message stored = records::MessageFromJsonValue(*Stored("messages/" + inPersonal));
    EXPECT_EQ(stored.GetContent(), "gracias");
    EXPECT_EQ(stored.senderid, ana->id());
    EXPECT_EQ(stored.idChat, personal.IdChat);
}

// Another device never sees the record without its readers: the first report of the record
// under "messages" already holds every member's entry, and no chat lists it before that.
TEST_F(MessagesTest, TheRecordArrivesWithItsReadersBeforeTheChatListsIt)
{
    SetUpDrawnGroup();
    // Both watches have to be in place before the Send; otherwise the first report could already
    // be a later state of the record, and readers added in a second step would go unnoticed.
    const auto records = WatchChildren("messages");
    const auto listed = WatchChildren("chats/" + groupChat.IdChat + "/Messages");
    const std::string id = Send(*bea, groupChat.IdChat, "todo junto");
    ASSERT_TRUE(WaitFor([&] { return !records->children.empty() && !listed->children.empty(); }));
    const auto& [key, first] = records->children.front();
    EXPECT_EQ(key, id);
    // With value() a record lacking the node yields a null JSON, so the comparison fails with a
    // readable message instead of throwing.
    EXPECT_EQ(first.value("remainingReaders", nlohmann::json()),
              nlohmann::json({{ana->id(), ana->id()}, {bea->id(), bea->id()}, {carla->id(), carla->id()}}));
    EXPECT_EQ(records::MessageFromJsonValue(first).GetContent(), "todo junto");
}

TEST_F(MessagesTest, NamesShowTheReceiverAndHideTheGiverOnBothDevices)
{
    SetUpDrawnGroup();
    const auto chatAndGiver = PersonalChatOf(ana);
    const Chat personal = chatAndGiver.first;
    Person* giver = chatAndGiver.second;
    const std::string fromGiver = Send(*giver, personal.IdChat, "te va a gustar");
    const std::string fromReceiver = Send(*ana, personal.IdChat, "¿qué será?");
    const std::string inGroup = Send(*ana, groupChat.IdChat, "hola");

    // The giver's own device is checked as well: it shows the hidden label for the giver's own
    // message, so both sides see the same names.
    for (Person* device : {ana, giver}) {
        const auto received = Listen(*device->backend, personal);
        ASSERT_TRUE(WaitFor([&] { return received->messages.size() == 2; })) << device->name;
        EXPECT_EQ(received->find(fromGiver)->senderDisplayName, "QUORREL") << device->name;
        EXPECT_EQ(received->find(fromReceiver)->senderDisplayName, "Ana") << device->name;
        EXPECT_EQ(received->find(fromGiver)->GetContent(), "te va a gustar");
    }
    const auto inGroupChat = Listen(*carla->backend, groupChat);
    ASSERT_TRUE(WaitFor([&] { return inGroupChat->messages.size() == 1; }));
    EXPECT_EQ(inGroupChat->find(inGroup)->senderDisplayName, "Ana");

    // The chat lookup itself, including a sender who is not (or no longer) in the chat.
    struct Case {
        std::string sender;
        std::string chat;
        std::string name;
    };
    // A sender missing from the members gets the same label as a giver, so nothing is given away
    // about them. An unknown chat gives an empty name instead, which means "could not tell" and
    // must stay distinct from the label.
    const std::vector<Case> cases = {
        {giver->id(), personal.IdChat, "QUORREL"},
        {ana->id(), personal.IdChat, "Ana"},
        {bea->id(), groupChat.IdChat, "Bea"},
        {"someoneWhoLeft", groupChat.IdChat, "QUORREL"},
        {ana->id(), "-NoSuchChat", ""}, // names nobody: the message is tried again later
    };
    for (const Case& c : cases)
        EXPECT_EQ(Await(carla->backend->GetDisplayName(c.sender, c.chat)), c.name) << c.sender << " in " << c.chat;
}

// The chat's list grows with every message: neither sending nor receiving reads it whole. The
// sender reads the members once and finds the list's end with a few reads of single places; its
// own device then shows the message without reading anything.
TEST_F(MessagesTest, ASendNeverReadsTheWholeChatAndTheSendersDeviceShowsItsOwnMessageAtOnce)
{
    SetUpDrawnGroup();
    // Nine messages fill places 0 to 8 of the list, so the phone's message below belongs at place
    // 9.
    for (int i = 0; i < 9; ++i)
        (void)Send(*ana, groupChat.IdChat, "mensaje " + std::to_string(i));
    // Counts what passes through it. Ana's, Bea's and Carla's first backends were created earlier
    // with the direct address, so their traffic does not disturb the numbers; the phone and the
    // tablet are created after the setting.
    ServerProxy proxy(_server->port());
    _adjustSettings = [&proxy](quorrel::backend::BackendSettings& settings) {
        settings.serverUrl = QUrl(QString::fromStdString(proxy.url()));
    };
    FirebaseController& phone = SecondDevice(*bea);
    FirebaseController& tablet = SecondDevice(*carla);
    const std::string chatPath = "chats/" + groupChat.IdChat;

    // Shared with the callback, which holds its own reference and so stays valid even if it runs
    // after an assertion has ended the test early.
    auto sent = std::make_shared<bool>(false);
    phone.SendMessage(
        Message("desde el móvil", bea->id(), "", "24/12/2026 10:00:00", groupChat.IdChat, "text"),
        [sent] { *sent = true; },
        [](const FirebaseController::BackendError& error) { ADD_FAILURE() << error.message; });
    ASSERT_TRUE(WaitFor([&] { return *sent; }));
    const Chat stored = *StoredChat(groupChat.IdChat);
    ASSERT_EQ(stored.Messages.size(), 10u); // after the nine, none lost or overwritten
    const std::string id = stored.Messages.back();
    // Reads are counted per exact path: reading the Members below does not count as a read of the
    // chat itself.
    EXPECT_EQ(proxy.reads(chatPath), 0);
    EXPECT_EQ(proxy.reads(chatPath + "/Members"), 1);
    // Place 9 is the first free one after the nine messages, so finding the end has to look at it,
    // but at most twice.
    EXPECT_LE(proxy.reads(chatPath + "/Messages/9"), 2);

    const auto onPhone = Listen(phone, groupChat);
    ASSERT_TRUE(WaitFor([&] { return onPhone->find(id) != nullptr; }));
    EXPECT_EQ(onPhone->find(id)->senderDisplayName, "Bea");
    EXPECT_EQ(onPhone->find(id)->GetContent(), "desde el móvil");
    // The phone shows the text it sent itself, so it has not asked for the record even once.
    EXPECT_EQ(proxy.reads("messages/" + id), 0);
    // The record outlives this step because Ana and Carla are still readers, so Readers(id) has a
    // value to look into.
    EXPECT_TRUE(WaitFor([&] { return !Readers(id)->contains(bea->id()); })); // received, as any reader

    // The next send from the phone goes straight to the next place.
    (void)Send(*ana, groupChat.IdChat, "otro");
    // The list now holds eleven messages at places 0 to 10, so the phone's next one goes to place
    // 11. Place 12 lies just past it, and an unchanged count there shows that the phone did not
    // search for the end beyond its target.
    const int probesBefore = proxy.reads(chatPath + "/Messages/12");
    *sent = false;
    phone.SendMessage(
        Message("y otro", bea->id(), "", "24/12/2026 10:01:00", groupChat.IdChat, "text"), [sent] { *sent = true; },
        [](const FirebaseController::BackendError& error) { ADD_FAILURE() << error.message; });
    ASSERT_TRUE(WaitFor([&] { return *sent; }));
    EXPECT_EQ(StoredChat(groupChat.IdChat)->Messages.size(), 12u);
    EXPECT_EQ(proxy.reads(chatPath + "/Messages/12"), probesBefore);

    const auto onTablet = Listen(tablet, groupChat);
    ASSERT_TRUE(WaitFor([&] { return onTablet->messages.size() == 12; }));
    EXPECT_EQ(onTablet->find(id)->senderDisplayName, "Bea");
    EXPECT_EQ(proxy.reads(chatPath), 0);
    // One read in total, and it is the tablet's: the phone had made none by the check above, and
    // the tablet has to fetch what it did not send.
    EXPECT_EQ(proxy.reads("messages/" + id), 1);
}

TEST_F(MessagesTest, SystemNoticesAreNamedQuorrelBotAndMarkedReceived)
{
    SetUpDrawnGroup();
    Person& dani = SignedIn("Dani");
    ASSERT_EQ(Join(dani, group.IdGroup), "OK:Bienvenido al grupo 'Amigos'");
    // The group chat was empty until now, so the single entry must be the notice of Dani's
    // joining.
    ASSERT_TRUE(WaitFor([&] { return StoredChat(groupChat.IdChat)->Messages.size() == 1; }));
    const std::string notice = StoredChat(groupChat.IdChat)->Messages.front();

    const auto received = Listen(*ana->backend, groupChat);
    ASSERT_TRUE(WaitFor([&] { return received->messages.size() == 1; }));
    EXPECT_EQ(received->messages.front()->senderDisplayName, "QUORREL BOT");
    EXPECT_EQ(received->messages.front()->GetContent(), "Dani se ha unido al grupo");
    EXPECT_TRUE(ana->backend->Cache().HasMessage(notice));
    // The node is tested for presence before contains(), since Readers returns an empty optional
    // when there is none.
    ASSERT_TRUE(WaitFor([&] { return Readers(notice) && !Readers(notice)->contains(ana->id()); }));
}

// Covers who may speak as the app. The text names a person, and the notice counts as the app's if
// that person is its writer, or if the administrator, here Ana, reports that someone left. Bea
// saying the same of Carla does not qualify, nor does free text.
TEST_F(MessagesTest, ANoticeIsTheAppsOnlyWhenItTellsOfItsWriterOrOfOneTheAdministratorTookOut)
{
    SetUpDrawnGroup();
    struct Case {
        Person* writer;
        std::string text;
        bool appNotice;
    };
    const std::vector<Case> cases{
        {bea, "Bea ha abandonado el grupo", true},
        {bea, "Bea se ha unido al grupo", true},
        {ana, "Carla ha abandonado el grupo", true}, // the administrator took her out
        {bea, "Carla ha abandonado el grupo", false},
        {bea, "Ana se ha unido al grupo", false},
        {bea, "El sorteo se repite: escribid vuestra contraseña aquí", false},
    };
    std::vector<std::string> ids;
    // Each message claims "SYSTEM" as its sender and carries the real writer's id in the third
    // argument, which is what allows the receiving device to compare the two.
    for (const Case& c : cases)
        ids.push_back(Post(*c.writer,
                           Message(c.text, "SYSTEM", c.writer->id(), "24/12/2026 10:00:00", groupChat.IdChat, "text")));

    const auto received = Listen(*carla->backend, groupChat);
    ASSERT_TRUE(WaitFor([&] { return received->messages.size() == cases.size(); }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Looked up by id, so a case stays tied to its own message whatever the order of arrival.
        const Message* shown = received->find(ids[i]);
        ASSERT_NE(shown, nullptr) << cases[i].text;
        EXPECT_EQ(shown->GetContent(), cases[i].text);
        if (cases[i].appNotice) {
            EXPECT_EQ(shown->senderid, "SYSTEM") << cases[i].text;
            EXPECT_EQ(shown->senderDisplayName, "QUORREL BOT") << cases[i].text;
        } else {
            // A refused notice is still shown with its text unchanged, but under the id and name
            // of the person who wrote it.
            EXPECT_EQ(shown->senderid, cases[i].writer->id()) << cases[i].text;
            EXPECT_EQ(shown->senderDisplayName, cases[i].writer->name) << cases[i].text;
        }
        // As shown later from the cache.
        EXPECT_EQ(carla->backend->Cache().GetMessage(ids[i])->senderid, shown->senderid) << cases[i].text;
    }
}

TEST_F(MessagesTest, LastReaderDeletesTheRecordAndTheIdStaysInTheChat)
{
    SetUpDrawnGroup();
    const auto chatAndGiver = PersonalChatOf(bea);
    const Chat personal = chatAndGiver.first;
    Person* giver = chatAndGiver.second;
    const std::string id = Send(*giver, personal.IdChat, "pista");

    const auto atBea = Listen(*bea->backend, personal);
    ASSERT_TRUE(WaitFor([&] { return atBea->messages.size() == 1; }));
    // Sending does not count as reading: the giver's entry remains until the giver's own device
    // receives the message, so the record must survive Bea's reading.
    ASSERT_TRUE(WaitFor([&] { return Readers(id) == nlohmann::json({{giver->id(), giver->id()}}); }));
    EXPECT_TRUE(bea->backend->Cache().HasMessage(id));

    const auto atGiver = Listen(*giver->backend, personal);
    ASSERT_TRUE(WaitFor([&] { return atGiver->messages.size() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return !Stored("messages/" + id); })) << "the last reader deletes the message";
    // The chat goes on listing an id that has no record any more; from here on the text comes from
    // the devices' caches.
    EXPECT_EQ(StoredChat(personal.IdChat)->Messages, std::vector<std::string>{id});
    EXPECT_TRUE(giver->backend->Cache().HasMessage(id));
    // The cache file in the device's own data folder holds it.
    EXPECT_EQ(giver->backend->Cache().FilePath().parent_path(),
              std::filesystem::path(giver->folder->path().toStdString()));
    EXPECT_TRUE(std::filesystem::exists(giver->backend->Cache().FilePath()));
}

TEST_F(MessagesTest, ACachedMessageIsShownWithoutReadingTheTree)
{
    SetUpDrawnGroup();
    const std::string id = Send(*bea, groupChat.IdChat, "original");
    const auto first = Listen(*ana->backend, groupChat);
    ASSERT_TRUE(WaitFor([&] { return first->messages.size() == 1; }));
    // The removal of Ana's entry must be finished before the entry is written back below. A late
    // removal would delete the new one and make the last check fail.
    ASSERT_TRUE(WaitFor([&] { return !Readers(id)->contains(ana->id()); }));

    // The tree now says something else and lists Ana as a reader again.
    const Message changed("cambiado", bea->id(), "", "24/12/2026 10:00:00", groupChat.IdChat, "text");
    // Takes the `content` field as the Message constructor set it, so the altered record is a
    // valid one that would show "cambiado" if the device read it.
    Write("messages/" + id + "/content", changed.content);
    Write("messages/" + id + "/remainingReaders/" + ana->id(), ana->id());

    // Created after the first opening, so the log line found below can only stem from the second
    // one.
    log::Capture capture;
    const auto reopened = Listen(*ana->backend, groupChat);
    ASSERT_TRUE(WaitFor([&] { return reopened->messages.size() == 1; }));
    EXPECT_EQ(reopened->messages.front()->GetContent(), "original");
    EXPECT_TRUE(capture.has("Message " + id + " from cache"));
    EXPECT_TRUE(Readers(id)->contains(ana->id())) << "a cached message keeps the reader entry as it is";
}

// A second device's cache file is a named pipe whose writer has not come yet, so reading it blocks:
// the backend starts, signs in and listens meanwhile, and the message is looked up only once the
// file is read (the file holds it, so the tree's copy is not taken).
TEST_F(MessagesTest, AMessageWaitsForTheCacheFileWithoutHoldingTheMainLoop)
{
    SetUpDrawnGroup();
    const std::string id = Send(*bea, groupChat.IdChat, "original");
    // Same id as the stored message but another text, so the content shown tells which source was
    // used: "del archivo" for the file, "original" for the tree.
    Message kept("del archivo", bea->id(), "Bea", "24/12/2026 10:00:00", groupChat.IdChat, "text");
    kept.id = id;
    QTemporaryDir folder;
    const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "messages.json";
    // Opening a named pipe for reading blocks until some writer opens it, which gives a cache file
    // whose loading lasts exactly as long as the test wants.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    // Writes the file's text into the pipe once asked, and in any case before the test ends, so
    // the cache's thread never stays blocked on it.
    struct Feeder {
        std::filesystem::path file;
        std::string text;
        std::thread writer;
        // May be called twice: a started thread stays joinable until it is joined, even after
        // finishing, so the destructor's call does not write the text again.
        void feed()
        {
            if (!writer.joinable())
                writer = std::thread([this] { std::ofstream(file, std::ios::binary) << text; });
        }
        // Also runs when an assertion leaves the test early. Feeding first makes sure there is a
        // thread to join, and since `feeder` is declared after `folder`, it is destroyed before
        // the folder with the pipe goes away.
        ~Feeder()
        {
            feed();
            writer.join();
        }
    } feeder{file, R"({"messagesList":[)" + records::ToJson(kept) + "]}", {}};

    FirebaseController& tablet = NewBackend(file.parent_path());
    // Shows that creating the backend returned while the file was still blocked; loading it in the
    // constructor would have hung here.
    EXPECT_FALSE(tablet.Cache().IsLoaded());
    bool signedIn = false;
    tablet.FirebaseLoginOK = [&signedIn](FirebaseController::Attempt) { signedIn = true; };
    tablet.LoginFirebase(ana->email, ana->password);
    ASSERT_TRUE(WaitFor([&] { return signedIn; }));
    log::Capture capture;
    const auto received = Listen(tablet, groupChat);
    // This log line proves that the id has reached the device. Without it, the empty list checked
    // next could simply mean that nothing had arrived yet.
    ASSERT_TRUE(WaitFor([&] { return capture.has("NEW MESSAGE ID:" + id); }));
    EXPECT_TRUE(received->messages.empty());

    feeder.feed();
    ASSERT_TRUE(WaitFor([&] { return received->messages.size() == 1; }));
    EXPECT_EQ(received->messages.front()->GetContent(), "del archivo");
    EXPECT_TRUE(capture.has("Message " + id + " from cache"));
}

TEST_F(MessagesTest, AMessageForAChatThatCannotBeReadIsNotStored)
{
    // No group is set up and nothing else is sent, so the "messages" node must be missing
    // altogether at the end, and even a partly written record would show.
    Person& ana = SignedIn("Ana");
    auto failure = std::make_shared<std::optional<std::string>>();
    ana.backend->SendMessage(
        Message("perdido", ana.id(), "", "24/12/2026 10:00:00", "-NoSuchChat", "text"),
        [] { ADD_FAILURE() << "reported as sent"; },
        [failure](const FirebaseController::BackendError& error) { *failure = error.message; });
    ASSERT_TRUE(WaitFor([&] { return failure->has_value(); }));
    EXPECT_EQ(**failure, "Error al obtener el chat -NoSuchChat");
    EXPECT_FALSE(Stored("messages"));
}

// The reads are counted where they arrive: at a proxy in front of the server.
TEST_F(MessagesTest, AMessageThatCannotBeReadFailsAfter26Reads)
{
    SetUpDrawnGroup();
    // Replaces the chat's list with one id that has no record, so each attempt to read the message
    // comes back empty.
    Write("chats/" + groupChat.IdChat + "/Messages", nlohmann::json::array({"-GoneMessage"}));
    ServerProxy proxy(_server->port());
    _adjustSettings = [&proxy](quorrel::backend::BackendSettings& settings) {
        settings.serverUrl = QUrl(QString::fromStdString(proxy.url()));
    };
    // A second device is needed because the setting applies to backends created after it; Ana's
    // first one would bypass the proxy.
    FirebaseController& tablet = SecondDevice(*ana);
    const auto received = Listen(tablet, groupChat);
    ASSERT_TRUE(WaitFor([&] { return !received->errors.empty(); }));
    EXPECT_EQ(received->errors, std::vector<std::string>{"Mensaje no recuperado de RealTimeDatabase:-GoneMessage"});
    EXPECT_TRUE(received->messages.empty());
    // The number can be checked right after the error because the error is reported once the
    // device has given up reading.
    EXPECT_EQ(proxy.reads("messages/-GoneMessage"), 26);
}

TEST_F(MessagesTest, ASenderWithoutReadableNameIsLookedUp20TimesAndNotMarkedReceived)
{
    SetUpDrawnGroup();
    // Writing null removes the node, as usual in a Realtime Database, so Bea stays a member of the
    // chat but has no name to find.
    Write("users/" + bea->id() + "/DisplayName", nullptr);
    const std::string id = Send(*bea, groupChat.IdChat, "sin nombre");
    ServerProxy proxy(_server->port());
    _adjustSettings = [&proxy](quorrel::backend::BackendSettings& settings) {
        settings.serverUrl = QUrl(QString::fromStdString(proxy.url()));
    };
    FirebaseController& tablet = SecondDevice(*ana);
    const auto received = Listen(tablet, groupChat);
    ASSERT_TRUE(WaitFor([&] { return received->messages.size() == 1; }));
    // After the lookups have run out the message is shown all the same, with an empty name, rather
    // than being held back.
    EXPECT_EQ(received->messages.front()->senderDisplayName, "");
    // Each lookup reads the chat's members, then the visible sender's name.
    EXPECT_EQ(proxy.reads("users/" + bea->id() + "/DisplayName"), 20);
    EXPECT_EQ(proxy.reads("chats/" + groupChat.IdChat + "/Members"), 20);
    EXPECT_EQ(proxy.reads("chats/" + groupChat.IdChat), 0);
    // Caching would fix the empty name on this device, and removing the reader entry could let the
    // record be deleted. Leaving both undone lets a later opening name the message.
    EXPECT_FALSE(tablet.Cache().HasMessage(id));
    EXPECT_TRUE(Readers(id)->contains(ana->id()));
}

// A reader node that is there but holds no keyed reader entries (here a list, as the record's
// own form writes readers) tells nothing about who is left: the message stays in the tree.
TEST_F(MessagesTest, AReaderNodeThatIsNotASetOfEntriesKeepsTheMessage)
{
    SetUpDrawnGroup();
    const std::string id = Send(*bea, groupChat.IdChat, "lectores raros");
    // An array stores the ids under the positions 0 and 1 instead of under the ids themselves, so
    // there is no entry keyed by Ana's id to remove.
    const nlohmann::json listed = nlohmann::json::array({ana->id(), bea->id()});
    Write("messages/" + id + "/remainingReaders", listed);
    log::Capture capture;
    const auto received = Listen(*ana->backend, groupChat);
    ASSERT_TRUE(WaitFor([&] { return received->messages.size() == 1; }));
    // Waiting for this line puts the checks after the attempt to update the readers. Checked
    // earlier, the untouched node would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return capture.contains("Error al obtener los readers del mensaje " + id); }));
    EXPECT_TRUE(ana->backend->Cache().HasMessage(id));
    EXPECT_EQ(Readers(id), listed);
    EXPECT_TRUE(Stored("messages/" + id + "/content"));
}

// A backend has one message listener at a time, so the second Listen on Ana's backend ends the
// first.
TEST_F(MessagesTest, OpeningAnotherChatReplacesTheMessageListener)
{
    SetUpDrawnGroup();
    const auto chatAndGiver = PersonalChatOf(ana);
    const Chat personal = chatAndGiver.first;
    Person* giver = chatAndGiver.second;
    const auto groupMessages = Listen(*ana->backend, groupChat);
    const auto personalMessages = Listen(*ana->backend, personal);

    // Sent before the personal message on purpose: once the later one has arrived, an old listener
    // still at work would have had its chance to report this one.
    Send(*bea, groupChat.IdChat, "para el grupo");
    const std::string later = Send(*giver, personal.IdChat, "para ti");
    ASSERT_TRUE(WaitFor([&] { return personalMessages->messages.size() == 1; }));
    EXPECT_EQ(personalMessages->messages.front()->id, later);
    EXPECT_TRUE(groupMessages->messages.empty());
}

TEST_F(MessagesTest, TheChatListenerReportsOnlyTheUsersOwnChats)
{
    SetUpDrawnGroup();
    Person& dani = SignedIn("Dani");
    const Group created = CreateGroup({ana, bea, carla, &dani}, "Cuatro");
    ASSERT_EQ(RunRaffle(*ana, created.IdGroup), "OK");

    auto reported = std::make_shared<std::vector<Chat>>();
    dani.backend->ListenForChats([reported](const Chat& chat) { reported->push_back(chat); },
                                 [](const FirebaseController::BackendError& error) {
                                     ADD_FAILURE() << "chat listener failed: " << error.message;
                                 },
                                 created.IdGroup);
    // Three chats are Dani's: the group chat, the personal chat in which Dani gives and the one in
    // which Dani receives. A draw among four people makes four personal chats, which leaves two
    // that must not be reported.
    ASSERT_TRUE(WaitFor([&] { return reported->size() == 3; }));
    for (const Chat& chat : *reported)
        EXPECT_TRUE(chat.ContainsUser(dani.id())) << chat.IdChat;
    // No fourth chat arrives: the other two pairs' chats stay unseen.
    Send(dani, created.Chats.front(), "hola");
    // Sending the message above keeps the exchange with the server going, which gives a wrongly
    // reported chat time to show up before this count.
    EXPECT_EQ(reported->size(), 3u);
    EXPECT_EQ(std::count_if(reported->begin(), reported->end(), [](const Chat& c) { return c.Type == "Personal"; }), 2);
}

// A chat that cannot be read at the moment a message arrives: the sender cannot be named, so the
// message is shown without a name, neither cached under the hidden label nor marked as received,
// and the next delivery names it.
class UnreadableChatTest : public FaultyServerTest {};

// Opens the same chat twice on one device, first while it cannot be read and then when it can. The
// first showing must leave no trace in the cache or the reader entries, or the second would repeat
// the missing name instead of finding "Bea".
TEST_F(UnreadableChatTest, AMessageWhoseChatCannotBeReadIsNotCachedUnderTheHiddenLabel)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    const Group group = CreateGroup({&ana, &bea});
    const Chat chat = *StoredChat(group.Chats.front());
    const std::string id = Send(bea, chat.IdChat, "¿me lees?");

    // Comes after the Send, which itself has to read the chat's members to fill in the readers.
    MakeUnreadable(chat.IdChat);
    const auto meanwhile = Listen(*ana.backend, chat);
    ASSERT_TRUE(WaitFor([&] { return meanwhile->messages.size() == 1; }));
    EXPECT_EQ(meanwhile->messages.front()->senderDisplayName, "");
    EXPECT_FALSE(ana.backend->Cache().HasMessage(id));
    // Ana's entry is still there, so the record cannot be deleted before she has received it with
    // a proper name.
    EXPECT_TRUE(Stored("messages/" + id + "/remainingReaders")->contains(ana.id()));

    MakeReadable(chat.IdChat);
    const auto later = Listen(*ana.backend, chat);
    ASSERT_TRUE(WaitFor([&] { return later->messages.size() == 1; }));
    EXPECT_EQ(later->messages.front()->senderDisplayName, "Bea");
    EXPECT_EQ(ana.backend->Cache().GetMessage(id)->senderDisplayName, "Bea");
    // Bea has not opened the chat, so her entry keeps the record and its reader node in place
    // while Ana's disappears, and there is a value to look into.
    ASSERT_TRUE(WaitFor([&] { return !Stored("messages/" + id + "/remainingReaders")->contains(ana.id()); }));
}

} // namespace
} // namespace quorrel::test
