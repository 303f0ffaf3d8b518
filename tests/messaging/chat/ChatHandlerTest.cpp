// The chat screen's controller with real backends against a real server: opening a chat, the order
// of what arrives, sending, switching chats, the retry until connected, scrolling and the voice
// path's hand-over. Each device has its own backend object, view and controller; the clock is a
// TestClock, the database and its listeners run for real.
#include "messaging/chat/ChatHandler.h"
#include "BackendFixture.h"
#include "ServerProxy.h"
#include "platform/clock/TestClock.h"
#include "presentation/ConnectionView.h"
#include "presentation/MessageController.h"
#include "presentation/NoticeView.h"
#include "screens/ConnectionBar.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <future>
#include <random>

namespace quorrel::test {
namespace {

using chat::MessageListModel;

// One person's chat screen on one device.
struct Device {
    Device(FirebaseController& backend, clock::TestClock& clock)
        : backend(backend), notices(banner, clock), handler({view, backend, clock, notices})
    {
    }
    [[nodiscard]] MessageListModel& grid() const { return *view.GridMessages; }

    FirebaseController& backend;
    chat::ChatView view;
    QAbstractItemModelTester tester{view.GridMessages, QAbstractItemModelTester::FailureReportingMode::Fatal};
    presentation::NoticeView banner;
    Controllers::MessageController notices;
    ChatHandler handler;
};

class ChatHandlerTest : public BackendTest {
protected:
    ChatHandlerTest() = default;
    explicit ChatHandlerTest(const nlohmann::json& rules) : BackendTest(rules) {}

    // Ana, Bea and Carla in one group (not drawn), with its group chat.
    void SetUpGroup()
    {
        ana = &SignedIn("Ana");
        bea = &SignedIn("Bea");
        carla = &SignedIn("Carla");
        group = CreateGroup({ana, bea, carla});
        groupChat = *StoredChat(group.Chats.front());
    }

    Device& Screen(FirebaseController& backend)
    {
        _devices.push_back(std::make_unique<Device>(backend, clock));
        return *_devices.back();
    }

    // Opens `chat` on `device` and waits until it shows `rows` rows.
    void Open(Device& device, const Chat& chat, int rows)
    {
        device.handler.InitListening(chat);
        clock.advance(ChatHandler::kRetrySeconds);
        ASSERT_TRUE(WaitFor([&] { return device.grid().count() == rows; }))
            << "shows " << device.grid().count() << " rows, not " << rows;
    }

    // Sends as `person` a text written at `dateTime`; the id once the chat lists it.
    std::string SendAt(Person& person, const std::string& chatId, const std::string& text, const std::string& dateTime)
    {
        const std::size_t before = StoredChat(chatId).value_or(Chat()).Messages.size();
        person.backend->SendMessage(
            Message(text, person.id(), person.name, dateTime, chatId, "text"), [] {},
            [](const FirebaseController::BackendError& error) {
                ADD_FAILURE() << "SendMessage failed: " << error.message;
            });
        EXPECT_TRUE(WaitFor([&] { return StoredChat(chatId).value_or(Chat()).Messages.size() > before; }));
        return StoredChat(chatId).value_or(Chat()).Messages.back();
    }

    // No row of one's own is still sending.
    static bool AllSent(const MessageListModel& model)
    {
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.index(row).data(MessageListModel::SendingRole).toBool())
                return false;
        return true;
    }

    // One line per row: "== label" for a separator, "sender: text time" for a message.
    static std::vector<std::string> Rows(const MessageListModel& model)
    {
        std::vector<std::string> rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            const auto text = [&](int role) { return index.data(role).toString().toStdString(); };
            if (index.data(MessageListModel::KindRole).toInt() == MessageListModel::DaySeparator)
                rows.push_back("== " + text(MessageListModel::TextRole));
            else
                rows.push_back(text(MessageListModel::SenderRole) + ": " + text(MessageListModel::TextRole) + " "
                               + text(MessageListModel::TimeRole));
        }
        return rows;
    }

    clock::TestClock clock; // 24/12/2026 10:00 local time
    Person* ana = nullptr;
    Person* bea = nullptr;
    Person* carla = nullptr;
    Group group;
    Chat groupChat;
    std::vector<std::unique_ptr<Device>> _devices;
};

TEST_F(ChatHandlerTest, ThreeDaysSentInRandomOrderReadInTimeOrderUnderTheirDays)
{
    SetUpGroup();
    struct Sent {
        Person* sender;
        std::string text;
        std::string dateTime;
    };
    std::vector<Sent> corpus = {
        {ana, "¿Quién trae el turrón?", "22/12/2026 19:00:00"},
        {bea, "Yo", "22/12/2026 19:01:30"},
        {carla, "Feliz Nochebuena", "24/12/2026 00:00:00"},
        {ana, "Igualmente", "24/12/2026 09:45:00"},
        {bea, "Hoy a las 9", "23/12/2026 12:00:00"},
        {carla, "Vale", "23/12/2026 12:00:00"},
    };
    std::mt19937 shuffler(1224);
    std::shuffle(corpus.begin(), corpus.end(), shuffler);
    // Equal times keep their arrival order: Bea's comes before Carla's in the chat's list.
    const auto beaAt12 =
        std::find_if(corpus.begin(), corpus.end(), [](const Sent& s) { return s.text == "Hoy a las 9"; });
    const auto carlaAt12 = std::find_if(corpus.begin(), corpus.end(), [](const Sent& s) { return s.text == "Vale"; });
    if (carlaAt12 < beaAt12)
        std::iter_swap(beaAt12, carlaAt12);
    for (const Sent& sent : corpus)
        SendAt(*sent.sender, groupChat.IdChat, sent.text, sent.dateTime);

    Device& screen = Screen(*bea->backend);
    Open(screen, groupChat, 9);
    EXPECT_EQ(Rows(screen.grid()),
              (std::vector<std::string>{"== 22/12/2026", "Ana: ¿Quién trae el turrón? 19:00", "Bea: Yo 19:01",
                                        "== 23/12/2026", "Bea: Hoy a las 9 12:00", "Carla: Vale 12:00", "== Hoy",
                                        "Carla: Feliz Nochebuena 00:00", "Ana: Igualmente 09:45"}));
    // Bea's own messages are on her side, the others' on theirs.
    for (int row = 0; row < screen.grid().count(); ++row) {
        if (const MessageUI* item = screen.grid().messageAt(row)) {
            EXPECT_EQ(item->own, item->Sender == "Bea") << item->TextMessage.toStdString();
        }
    }
    EXPECT_EQ(screen.handler.CurrentChat()->IdChat, groupChat.IdChat);
}

TEST_F(ChatHandlerTest, ADuplicateDeliveryAndAnUnreadableTimeAndANamelessSender)
{
    SetUpGroup();
    const std::string first = SendAt(*ana, groupChat.IdChat, "Hola", "24/12/2026 09:00:00");
    // The same id listed twice is delivered twice.
    Write("chats/" + groupChat.IdChat + "/Messages/1", first);
    SendAt(*bea, groupChat.IdChat, "¿Cuándo?", "pasado mañana");
    // Carla's name cannot be read: her message is shown under her id.
    Write("users/" + carla->id() + "/DisplayName", nullptr);
    SendAt(*carla, groupChat.IdChat, "Mañana", "24/12/2026 09:30:00");

    log::Capture log;
    Device& screen = Screen(*ana->backend);
    Open(screen, groupChat, 4);
    EXPECT_EQ(Rows(screen.grid()),
              (std::vector<std::string>{"== Hoy", "Ana: Hola 09:00", carla->id() + ": Mañana 09:30",
                                        "Bea: ¿Cuándo? pasado mañana"}));
    const std::string notice = "Excepción CheckMessageDate:pasado mañana : "
                               "La cadena no se reconoce como fecha y hora válidas (dd/MM/yyyy HH:mm:ss)";
    EXPECT_TRUE(log.has(log::Level::Error, notice));
    EXPECT_TRUE(screen.banner.PanelMessage->visible());
    EXPECT_EQ(screen.banner.TextMessage->text().toStdString(), notice);
    // Delivering a shown message again changes nothing.
    QSignalSpy inserted(&screen.grid(), &QAbstractItemModel::rowsInserted);
    screen.handler.AddMessage(ana->backend->Cache().GetMessage(first));
    EXPECT_EQ(inserted.count(), 0);
}

TEST_F(ChatHandlerTest, AMessageStoredInAnotherFormShowsAsUnreadableInItsPlace)
{
    SetUpGroup();
    SendAt(*ana, groupChat.IdChat, "Hola", "24/12/2026 09:00:00");
    const std::string spoilt = SendAt(*bea, groupChat.IdChat, "¿Qué tal?", "24/12/2026 09:10:00");
    SendAt(*carla, groupChat.IdChat, "Bien", "24/12/2026 09:20:00");
    // What a member can still store: a content that is a number.
    Write("messages/" + spoilt + "/content", 42);

    log::Capture log;
    Device& screen = Screen(*ana->backend);
    Open(screen, groupChat, 4);
    EXPECT_EQ(Rows(screen.grid()),
              (std::vector<std::string>{"== Hoy", "Ana: Hola 09:00", "Bea: No se puede leer este mensaje 09:10",
                                        "Carla: Bien 09:20"}));
    // Read once, not again and again, and kept for this reader: a record set right still reaches it.
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const log::Capture::Line& line) {
                                return line.text.starts_with("Error al obtener el mensaje " + spoilt);
                            }),
              1);
    EXPECT_FALSE(ana->backend->Cache().GetMessage(spoilt));
    EXPECT_TRUE(Stored("messages/" + spoilt + "/remainingReaders/" + ana->id()).has_value());
}

TEST_F(ChatHandlerTest, SendingATextAndAVoiceMessageInTheirStoredForm)
{
    SetUpGroup();
    Device& anaScreen = Screen(*ana->backend);
    Device& beaScreen = Screen(*bea->backend);
    Open(anaScreen, groupChat, 0);
    Open(beaScreen, groupChat, 0);

    log::Capture log;
    anaScreen.view._textMessage->setText(QString());
    anaScreen.view._textMessage->submit(); // an empty field sends nothing
    anaScreen.view._textMessage->setText(QStringLiteral("¿Traigo el vino?"));
    clock.advance(5); // 10:00:05
    anaScreen.view._textMessage->submit();
    EXPECT_EQ(anaScreen.view._textMessage->text(), QString());
    anaScreen.handler.SendAudioMessage(groupChat, "AAAAAAAAgD8=", 101, 1.4f, [] { ADD_FAILURE() << "not sent"; });
    ASSERT_TRUE(WaitFor(
        [&] { return beaScreen.grid().count() == 3 && anaScreen.grid().count() == 3 && AllSent(anaScreen.grid()); }));

    const Chat stored = *StoredChat(groupChat.IdChat);
    ASSERT_EQ(stored.Messages.size(), 2u) << "the empty text was sent";
    const Message text = *ana->backend->Cache().GetMessage(stored.Messages[0]);
    EXPECT_EQ(text.GetContent(), "¿Traigo el vino?");
    EXPECT_EQ(text.senderid, ana->id());
    EXPECT_EQ(text.dateTime, "24/12/2026 10:00:05");
    EXPECT_EQ(text.idChat, groupChat.IdChat);
    EXPECT_EQ(text.type, "text");
    const Message voice = *ana->backend->Cache().GetMessage(stored.Messages[1]);
    EXPECT_EQ(voice.type, "audio");
    EXPECT_EQ(voice.audioFilter, 101);
    EXPECT_FLOAT_EQ(voice.audioPitch, 1.4f);
    EXPECT_TRUE(WaitFor([&] { return log.has(log::Level::Debug, "Message SEND OK"); }));
    // The sender's name as it was sent, before the reader named it.
    const auto sent = records::MessageFromJsonValue(*Stored("messages/" + stored.Messages[0]));
    EXPECT_EQ(sent.senderDisplayName, "Ana");
    EXPECT_TRUE(anaScreen.grid().FindMessage(stored.Messages[0])->own);
    EXPECT_FALSE(beaScreen.grid().FindMessage(stored.Messages[0])->own);

    // Bea plays the voice message: the player gets the deciphered recording and its settings.
    std::vector<std::tuple<std::string, std::string, float, std::int32_t>> played;
    beaScreen.handler.PlayAudio = [&](const std::string& id, const std::string& content, float pitch,
                                      std::int32_t filter) { played.emplace_back(id, content, pitch, filter); };
    beaScreen.view.clickPlayAudio(QString::fromStdString(stored.Messages[1]));
    beaScreen.view.clickPlayAudio(QString::fromStdString(stored.Messages[0])); // a text has no player
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], std::make_tuple(stored.Messages[1], std::string("AAAAAAAAgD8="), 1.4f, 101));
    EXPECT_TRUE(log.has(log::Level::Debug, "Playing audio.."));
    EXPECT_TRUE(log.has(log::Level::Debug, "Action del button: PlayAudioMessage"));
}

// One's own message shows the moment it is sent, as sending, and turns sent in the same row once the
// chat lists it; the other device shows it once, as received.
TEST_F(ChatHandlerTest, OnesOwnMessageShowsAtOnceAsSendingThenSentInTheSameRow)
{
    SetUpGroup();
    Device& anaScreen = Screen(*ana->backend);
    Device& beaScreen = Screen(*bea->backend);
    Open(anaScreen, groupChat, 0);
    Open(beaScreen, groupChat, 0);
    const auto sending = [](Device& device, int row) {
        return device.grid().index(row).data(MessageListModel::SendingRole).toBool();
    };

    anaScreen.view._textMessage->setText(QStringLiteral("¿Traigo el vino?"));
    anaScreen.view._textMessage->submit();
    ASSERT_EQ(Rows(anaScreen.grid()), (std::vector<std::string>{"== Hoy", "Ana: ¿Traigo el vino? 10:00"}));
    EXPECT_TRUE(sending(anaScreen, 1));
    QSignalSpy inserted(anaScreen.view.GridMessages, &QAbstractItemModel::rowsInserted);
    ASSERT_TRUE(WaitFor([&] { return !sending(anaScreen, 1); }));
    EXPECT_EQ(inserted.count(), 0) << "the sent message came in a second row";
    EXPECT_EQ(Rows(anaScreen.grid()), (std::vector<std::string>{"== Hoy", "Ana: ¿Traigo el vino? 10:00"}));
    ASSERT_TRUE(WaitFor([&] { return beaScreen.grid().count() == 2; }));
    EXPECT_FALSE(sending(beaScreen, 1));
    EXPECT_EQ(Rows(beaScreen.grid()), Rows(anaScreen.grid()));
}

// With the backend ready, opening a chat listens at once: its messages show without the clock moving.
TEST_F(ChatHandlerTest, AChatOpensAtOnceWhenTheBackendIsReady)
{
    SetUpGroup();
    SendAt(*bea, groupChat.IdChat, "hola", "24/12/2026 09:00:00");
    Device& screen = Screen(*ana->backend);
    const double start = clock.elapsed();
    screen.handler.InitListening(groupChat);
    ASSERT_TRUE(WaitFor([&] { return screen.grid().count() == 2; }));
    EXPECT_EQ(clock.elapsed(), start);
}

TEST_F(ChatHandlerTest, ChatAThenChatBKeepsEveryMessageOfAOut)
{
    SetUpGroup();
    const Group other = CreateGroup({ana, bea}, "Trabajo");
    const Chat chatB = *StoredChat(other.Chats.front());
    SendAt(*bea, groupChat.IdChat, "en A", "24/12/2026 09:00:00");
    SendAt(*bea, chatB.IdChat, "en B", "24/12/2026 09:05:00");

    Device& screen = Screen(*ana->backend);
    Open(screen, groupChat, 2);
    // B listens at once, A's listener ends with that: the grid holds B's rows only.
    screen.handler.InitListening(chatB);
    ASSERT_TRUE(WaitFor([&] { return screen.grid().count() == 2; }));

    // Once B is open, A's listener is gone: a later message of A does not even reach the device.
    const std::string later = SendAt(*bea, groupChat.IdChat, "otra de A", "24/12/2026 09:20:00");
    const std::string inB = SendAt(*bea, chatB.IdChat, "otra de B", "24/12/2026 09:21:00");
    ASSERT_TRUE(WaitFor([&] { return screen.grid().HasMessage(inB); }));
    EXPECT_EQ(Rows(screen.grid()), (std::vector<std::string>{"== Hoy", "Bea: en B 09:05", "Bea: otra de B 09:21"}));
    EXPECT_FALSE(ana->backend->Cache().HasMessage(later));
}

// A text sent while a chat is still opening goes into that chat once it listens, in send order,
// and never into the chat just left, where a giver would write to their own giver under their own
// name. When another chat is opened before it listens, what was sent still goes into its chat.
TEST_F(ChatHandlerTest, ATextSentWhileAChatOpensGoesIntoThatChatOnly)
{
    SetUpGroup();
    const Group other = CreateGroup({ana, bea}, "Trabajo");
    const Chat chatB = *StoredChat(other.Chats.front());
    const Group third = CreateGroup({ana, carla}, "Vecinos");
    const Chat chatC = *StoredChat(third.Chats.front());

    Device& screen = Screen(*ana->backend);
    Open(screen, groupChat, 0);
    ana->backend->ConnectionOK = false; // so B listens only at a check 0.2 s from now
    screen.handler.InitListening(chatB);
    for (const char* text : {"para B", "y otro"}) {
        screen.view._textMessage->setText(QString::fromUtf8(text));
        screen.view.BtSend->click();
        EXPECT_TRUE(screen.view._textMessage->text().isEmpty()) << screen.view._textMessage->text().toStdString();
    }
    ana->backend->ConnectionOK = true;
    clock.advance(ChatHandler::kRetrySeconds);
    ASSERT_TRUE(WaitFor([&] { return screen.grid().count() == 3 && AllSent(screen.grid()); }))
        << screen.grid().count() << " rows";
    EXPECT_EQ(Rows(screen.grid()), (std::vector<std::string>{"== Hoy", "Ana: para B 10:00", "Ana: y otro 10:00"}));
    EXPECT_EQ(StoredChat(chatB.IdChat)->Messages.size(), 2u);
    EXPECT_TRUE(StoredChat(groupChat.IdChat)->Messages.empty());

    // Sent while the group chat opens, then another chat opened before it listened: the text and
    // a voice message still go into the group chat, where they were sent, and not into chat C.
    ana->backend->ConnectionOK = false;
    screen.handler.InitListening(groupChat);
    screen.view._textMessage->setText(QStringLiteral("para A"));
    screen.view._textMessage->submit();
    screen.handler.SendAudioMessage(groupChat, "AAAAAAAAgD8=", 101, 1.4f, [] { ADD_FAILURE() << "not sent"; });
    screen.handler.InitListening(chatC);
    EXPECT_TRUE(screen.view._textMessage->text().isEmpty()) << screen.view._textMessage->text().toStdString();
    ana->backend->ConnectionOK = true;
    clock.advance(ChatHandler::kRetrySeconds);
    ASSERT_TRUE(WaitFor([&] { return StoredChat(groupChat.IdChat)->Messages.size() == 2; }))
        << StoredChat(groupChat.IdChat)->Messages.size() << " in the group chat";
    ASSERT_TRUE(screen.handler.CurrentChat());
    EXPECT_EQ(screen.handler.CurrentChat()->IdChat, chatC.IdChat);
    EXPECT_TRUE(StoredChat(chatC.IdChat)->Messages.empty());
    EXPECT_EQ(screen.grid().count(), 0);
    // Back in the group chat, the person finds them in the order sent.
    Open(screen, groupChat, 3);
    EXPECT_EQ(Rows(screen.grid())[1], "Ana: para A 10:00");
    ASSERT_NE(screen.grid().messageAt(2), nullptr);
    EXPECT_TRUE(screen.grid().messageAt(2)->isAudio());
}

// A text whose send fails comes back into the field, ahead of what was typed since, with the
// Error notice; when another chat is shown by then, only the notice (its field is that chat's).
TEST_F(ChatHandlerTest, ATextThatCannotBeSentComesBackIntoItsChatsFieldWithANotice)
{
    SetUpGroup();
    const Chat chatB = *StoredChat(CreateGroup({ana, bea}, "Trabajo").Chats.front());
    Device& screen = Screen(*ana->backend);
    Open(screen, groupChat, 0);
    Write("chats/" + groupChat.IdChat, nullptr); // gone: no message can be stored for it
    const auto notice = [&] {
        return screen.banner.PanelMessage->visible() ? screen.banner.TextMessage->text().toStdString() : "";
    };

    screen.view._textMessage->setText(QStringLiteral("¿Traigo el vino?"));
    screen.view.BtSend->click();
    EXPECT_TRUE(screen.view._textMessage->text().isEmpty());
    EXPECT_EQ(screen.grid().count(), 2); // shown as sending
    screen.view._textMessage->setText(QStringLiteral("y el pan"));
    ASSERT_TRUE(WaitFor([&] { return !notice().empty(); }));
    EXPECT_EQ(notice(), "No se ha podido enviar el mensaje");
    EXPECT_EQ(screen.grid().count(), 0) << "a message that was not sent still shows";
    EXPECT_EQ(screen.view._textMessage->text().toStdString(), "¿Traigo el vino? y el pan");
    clock.advance(2); // the banner goes

    screen.view._textMessage->setText(QStringLiteral("para el grupo"));
    screen.view.BtSend->click();
    screen.handler.InitListening(chatB);
    ASSERT_TRUE(WaitFor([&] { return !notice().empty(); }));
    EXPECT_EQ(notice(), "No se ha podido enviar el mensaje");
    EXPECT_TRUE(screen.view._textMessage->text().isEmpty()) << screen.view._textMessage->text().toStdString();
    EXPECT_TRUE(StoredChat(chatB.IdChat)->Messages.empty());
}

// The server never answers the read of one message: after a short hold the ones listed after it
// show, and so does the next one sent; the late one takes its place by time once it arrives.
TEST_F(ChatHandlerTest, AMessageWhoseReadDoesNotEndHoldsTheLaterOnesBackOnlyForAWhile)
{
    SetUpGroup();
    const std::string slow = SendAt(*bea, groupChat.IdChat, "uno", "24/12/2026 09:00:00");
    SendAt(*carla, groupChat.IdChat, "dos", "24/12/2026 09:01:00");
    ServerProxy proxy(_server->port());
    proxy.withholdRepliesToReadsOf("messages/" + slow);
    _adjustSettings = [&proxy](quorrel::backend::BackendSettings& settings) {
        settings.serverUrl = QUrl(QString::fromStdString(proxy.url()));
        settings.messageHoldBack = std::chrono::milliseconds(200);
    };
    log::Capture log;
    Device& tablet = Screen(SecondDevice(*ana)); // nothing cached: every message is read

    tablet.handler.InitListening(groupChat);
    clock.advance(ChatHandler::kRetrySeconds);
    ASSERT_TRUE(WaitFor([&] { return tablet.grid().count() == 2; })) << tablet.grid().count() << " rows";
    EXPECT_EQ(Rows(tablet.grid()), (std::vector<std::string>{"== Hoy", "Carla: dos 09:01"}));
    EXPECT_TRUE(
        log.has(log::Level::Warning, "Message " + slow + " still being read: the messages listed after it go first"));
    SendAt(*bea, groupChat.IdChat, "tres", "24/12/2026 09:02:00");
    ASSERT_TRUE(WaitFor([&] { return tablet.grid().count() == 3; }));
    ASSERT_GT(proxy.withheld(), 0);

    proxy.releaseWithheld();
    ASSERT_TRUE(WaitFor([&] { return tablet.grid().count() == 4; }));
    EXPECT_EQ(Rows(tablet.grid()),
              (std::vector<std::string>{"== Hoy", "Bea: uno 09:00", "Carla: dos 09:01", "Bea: tres 09:02"}));
    EXPECT_TRUE(log.has(log::Level::Info, "Message " + slow + " shown late, after the ones listed after it"));
}

TEST_F(ChatHandlerTest, OpeningWaitsForTheConnectionAndALaterOpeningWins)
{
    SetUpGroup();
    const Group other = CreateGroup({ana, bea}, "Trabajo");
    const Chat chatB = *StoredChat(other.Chats.front());
    SendAt(*bea, groupChat.IdChat, "en A", "24/12/2026 09:00:00");
    SendAt(*bea, chatB.IdChat, "en B", "24/12/2026 09:05:00");

    Device& screen = Screen(*ana->backend);
    ana->backend->ConnectionOK = false;
    screen.handler.InitListening(groupChat); // checks at 0.2, 0.4, ... 1.0, next at 1.2
    clock.advance(1.05);
    EXPECT_FALSE(screen.handler.CurrentChat());
    screen.handler.InitListening(chatB); // the person taps another chat: checks at 1.25, 1.45, ...
    clock.advance(0.17);
    EXPECT_FALSE(screen.handler.CurrentChat());
    // Connected between the first opening's check at 1.2 and the second's at 1.25: the second
    // opens, and the first, which would check again at 1.4, has given up.
    ana->backend->ConnectionOK = true;
    clock.advance(0.2);
    ASSERT_TRUE(WaitFor([&] { return screen.grid().count() == 2; }));
    clock.advance(1.0);
    QTest::qWait(200);
    EXPECT_EQ(screen.handler.CurrentChat()->IdChat, chatB.IdChat);
    EXPECT_EQ(Rows(screen.grid()), (std::vector<std::string>{"== Hoy", "Bea: en B 09:05"}));
}

TEST_F(ChatHandlerTest, AMessageFromAnotherDeviceArrivesLiveWhileTheScreenIsHidden)
{
    SetUpGroup();
    FirebaseController& anaPhone = SecondDevice(*ana);
    Device& tablet = Screen(*ana->backend);
    Device& phone = Screen(anaPhone);
    Open(tablet, groupChat, 0);
    Open(phone, groupChat, 0);
    QSignalSpy scrolls(&tablet.view, &chat::ChatView::scrollToEndRequested);

    // Leaving the chat screen stops nothing.
    tablet.view.PanelMessages->setVisible(false);
    phone.view._textMessage->setText(QStringLiteral("Desde el móvil"));
    phone.view.BtSend->click();
    ASSERT_TRUE(WaitFor([&] { return tablet.grid().count() == 2; }));
    EXPECT_TRUE(tablet.grid().messageAt(1)->own);
    EXPECT_EQ(tablet.grid().messageAt(1)->TextMessage, "Desde el móvil");
    clock.endFrame();
    EXPECT_EQ(scrolls.count(), 1);

    // Reading older messages: the next one shows the marker instead of jumping.
    tablet.view.ScrollMessages->setPosition(0.4);
    SendAt(*bea, groupChat.IdChat, "¿Y el postre?", "24/12/2026 10:01:00");
    ASSERT_TRUE(WaitFor([&] { return tablet.grid().count() == 3; }));
    clock.endFrame();
    EXPECT_EQ(scrolls.count(), 1);
    EXPECT_TRUE(tablet.view.BtNewMessages->visible());
    tablet.view.ScrollMessages->setPosition(1); // back at the bottom by hand
    EXPECT_FALSE(tablet.view.BtNewMessages->visible());
    tablet.view.ScrollMessages->setPosition(0.2);
    SendAt(*carla, groupChat.IdChat, "Yo llevo flan", "24/12/2026 10:02:00");
    ASSERT_TRUE(WaitFor([&] { return tablet.grid().count() == 4; }));
    clock.endFrame();
    tablet.view.BtNewMessages->click();
    EXPECT_EQ(scrolls.count(), 2);
    EXPECT_FALSE(tablet.view.BtNewMessages->visible());
    EXPECT_DOUBLE_EQ(tablet.view.ScrollMessages->position(), 1.0);
}

// The server goes away while Ana writes: the bar says so, what she sends meanwhile waits in the
// client, and once the server is back the bar leaves and the message is in the chat for everyone.
TEST_F(ChatHandlerTest, WhileTheServerIsAwayTheBarSaysSoAndWhatIsSentGoesOutWhenItIsBack)
{
    SetUpGroup();
    Device& phone = Screen(*ana->backend);
    Device& other = Screen(*bea->backend);
    presentation::ConnectionView bar;
    screens::ConnectionBar connection(bar, *ana->backend, clock);
    Open(phone, groupChat, 0);
    Open(other, groupChat, 0);
    clock.advance(screens::ConnectionBar::kFirstConnectionSeconds);
    EXPECT_FALSE(bar.PanelOffline->visible()) << "connected from the start";

    // A graceful stop waits for the clients to close their sockets: the loop runs meanwhile.
    std::future<void> stopped = std::async(std::launch::async, [&] { _server->stop(); });
    ASSERT_TRUE(WaitFor([&] { return stopped.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    stopped.get();
    ASSERT_TRUE(WaitFor([&] { return bar.PanelOffline->visible(); })) << "the bar says the connection is gone";
    EXPECT_EQ(bar.TextOffline->text(), QString("Sin conexión. Se enviará al volver la conexión"));

    phone.view._textMessage->setText(QStringLiteral("¿Sigue en pie lo del sábado?"));
    phone.view.BtSend->click();
    clock.advance(1);
    EXPECT_FALSE(phone.banner.PanelMessage->visible()) << "nothing failed: it waits";

    _server->restart();
    ASSERT_TRUE(WaitFor([&] { return !bar.PanelOffline->visible(); })) << "the bar leaves with the connection back";
    ASSERT_TRUE(WaitFor([&] { return other.grid().count() == 2; })) << "the message reached the others";
    EXPECT_EQ(other.grid().messageAt(1)->TextMessage, "¿Sigue en pie lo del sábado?");
    EXPECT_EQ(StoredChat(groupChat.IdChat)->Messages.size(), 1u);
}

// Rules that leave a message's size open, as a server had them before the cap (and a cache still
// holds what arrived then).
class UncappedChatTest : public ChatHandlerTest {
protected:
    UncappedChatTest() : ChatHandlerTest(FaultRules()) {}
};

TEST_F(UncappedChatTest, AMebibyteTextArrivesCutAndCollapsedAndTooLongATextStaysUnsent)
{
    SetUpGroup();
    Device& phone = Screen(*ana->backend);
    Open(phone, groupChat, 0);

    // One word of a mebibyte behind an override: laid out whole, it froze the app for a minute.
    const std::string id = SendAt(*bea, groupChat.IdChat, "\u202E" + std::string(1 << 20, 'x'), "24/12/2026 10:01:00");
    ASSERT_TRUE(WaitFor([&] { return phone.grid().count() == 2; }));
    const QModelIndex row = phone.grid().index(phone.grid().RowOf(id));
    const auto shown = [&] { return row.data(MessageListModel::TextRole).toString(); };
    EXPECT_EQ(phone.grid().FindMessage(id)->TextMessage, QString(kMaxMessageLength, u'x') + QChar(0x2026));
    EXPECT_TRUE(row.data(MessageListModel::CollapsedRole).toBool());
    EXPECT_EQ(shown(), QString(kCollapsedMessageLength, u'x') + QChar(0x2026));
    phone.view.expandMessage(QString::fromStdString(id)); // "Ver más"
    EXPECT_FALSE(row.data(MessageListModel::CollapsedRole).toBool());
    EXPECT_EQ(shown(), phone.grid().FindMessage(id)->TextMessage);

    // Beyond the cap the field keeps the text and says why; at the cap it goes.
    const QString tooLong(kMaxMessageLength + 1, u'a');
    phone.view._textMessage->setText(tooLong);
    phone.view.BtSend->click();
    EXPECT_EQ(phone.view._textMessage->text(), tooLong);
    EXPECT_EQ(phone.banner.TextMessage->text(), "El mensaje es demasiado largo: como mucho 4096 caracteres");
    phone.view._textMessage->setText(tooLong.first(kMaxMessageLength));
    phone.view.BtSend->click();
    ASSERT_TRUE(WaitFor([&] { return phone.grid().count() == 3 && AllSent(phone.grid()); }));
    EXPECT_EQ(StoredChat(groupChat.IdChat)->Messages.size(), 2U);
    EXPECT_EQ(phone.grid().messageAt(1)->TextMessage, tooLong.first(kMaxMessageLength)); // sent at 10:00
}

// The longest text the field sends, of characters three bytes long, enciphered, within the rules.
TEST_F(ChatHandlerTest, TheLongestTextTheFieldSendsPassesTheServersRules)
{
    SetUpGroup();
    Device& phone = Screen(*ana->backend);
    Open(phone, groupChat, 0);
    const QString longest(kMaxMessageLength, QChar(0x20AC)); // "€"
    phone.view._textMessage->setText(longest);
    phone.view.BtSend->click();
    ASSERT_TRUE(WaitFor([&] { return phone.grid().count() == 2 && AllSent(phone.grid()); }));
    EXPECT_EQ(StoredChat(groupChat.IdChat)->Messages.size(), 1U);
    EXPECT_EQ(phone.grid().messageAt(1)->TextMessage, longest);
}

TEST_F(ChatHandlerTest, MicrophoneKeyboardAndATextTypedBeforeAnyChatIsOpen)
{
    SetUpGroup();
    Device& screen = Screen(*ana->backend);
    // Nothing open yet: the text is not sent and stays where the person typed it.
    log::Capture log;
    screen.view._textMessage->setText(QStringLiteral("hola"));
    screen.view.BtSend->click();
    EXPECT_EQ(screen.view._textMessage->text(), "hola");
    EXPECT_TRUE(log.has(log::Level::Error, "Message not sent: no chat open or nobody signed in"));

    EXPECT_FALSE(screen.view._btAudioRecorder->visible());
    screen.handler.ShowMicrophoneButton();
    EXPECT_TRUE(screen.view._btAudioRecorder->visible());
    screen.handler.HideMicrophoneButton();
    EXPECT_FALSE(screen.view._btAudioRecorder->visible());
    QSignalSpy keyboard(&screen.view, &chat::ChatView::openKeyboardRequested);
    screen.view._textMessage->select();
    EXPECT_EQ(keyboard.count(), 1);
}

// Destroyed while a chat opens, a text is on its way and messages arrive: nothing resumes into it.
TEST_F(ChatHandlerTest, DestroyedInTheMiddleNothingResumesIntoIt)
{
    SetUpGroup();
    log::Capture logs;
    auto screen = std::make_unique<Device>(*ana->backend, clock);
    Open(*screen, groupChat, 0);
    screen->view._textMessage->setText(QStringLiteral("¿Quién trae el turrón?"));
    screen->view.BtSend->click();
    SendAt(*bea, groupChat.IdChat, "yo", "04/01/2027 10:00:00");
    screen->handler.InitListening(groupChat); // a second opening waiting for its retry
    screen.reset();
    ASSERT_TRUE(WaitFor([&] { return StoredChat(groupChat.IdChat)->Messages.size() == 2; }));
    clock.advance(ChatHandler::kRetrySeconds * 3);
    QCoreApplication::processEvents();
    for (const auto& line : logs.lines())
        EXPECT_NE(line.level, log::Level::Error) << line.text;
}

} // namespace
} // namespace quorrel::test
