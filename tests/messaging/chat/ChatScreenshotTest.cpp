// The chat screen in the real QML design, offscreen: a busy group chat and both sides of a
// personal chat in every theme, saved as PNG files for people to look at
// ($QUORREL_SCREENSHOT_DIR, by default <build>/tests/messaging/chat/screenshots), with checks that
// own messages sit on the right, the others' on the left, that long texts wrap inside the window
// and that a day separator carries the tag "DayMessage", and that a long text shows collapsed under
// "Ver más" until that is tapped; and the chat with a keyboard and a mouse.
#include "DesignFixture.h"

#include "messaging/chat/MessageListModel.h"
#include "platform/ui/View.h"

#include <QClipboard>
#include <QDir>
#include <QImage>

namespace {

using quorrel::chat::ChatView;

// One message of a picture. Its id later names the row that findItem and bubbleOf look up, so ids
// must differ within one chat.
struct Line {
    std::string id;
    std::string senderId;
    std::string name;
    std::string dateTime;
    std::string text; // empty: a voice message
};

// Fills the grid as the chat screen does: the day check, then the item ("me" is the person).
void Fill(ChatView& view, const std::vector<Line>& lines, const std::string& me)
{
    // A fixed day keeps the pictures the same whenever the tests run: lines of 24/12/2026 go under
    // "Hoy", those of 23/12/2026 under their date.
    const QDate today(2026, 12, 24);
    for (const Line& line : lines) {
        // An empty text decides two things at once: the type becomes "audio" and the content a
        // short placeholder, as for p3 in the personal chat.
        auto message =
            std::make_shared<Message>(line.text.empty() ? std::string("AAAA") : line.text, line.senderId, line.name,
                                      line.dateTime, "chat", line.text.empty() ? "audio" : "text");
        message->id = line.id;
        // The value is used without a check, so every date in the lists below must be one that
        // ReadMessageDateTime can read.
        const auto reading = quorrel::chat::ReadMessageDateTime(line.dateTime);
        // The separator goes in with the first message of its day. In the group chat g1 adds
        // 23/12/2026, g2 to g4 find it there, and g5 adds "Hoy".
        if (!view.GridMessages->HasDay(reading.value->date)) {
            MessageDayUI day;
            day.SetText(reading.value->date == today ? QStringLiteral("Hoy") : reading.value->dayText());
            day.SetDateTime(*reading.value);
            view.GridMessages->AddDay(day);
        }
        MessageUI item;
        item.SetMessage(message);
        // The side is decided by the sender's id, not the name, and must be set before the item is
        // moved into the model.
        item.own = line.senderId == me;
        view.GridMessages->AddMessage(std::move(item));
    }
}

// The state each picture starts from; it sets panels and title but adds no rows, which Fill does
// afterwards.
void Open(MainScreen& s, const QString& title)
{
    s.title->PanelTitle->setVisible(false);
    s.chat->PanelMessages->setVisible(true);
    s.chat->TextChatName->setText(title);
}

// The lines are picked for what they show: g1 comes from the system sender, g5 falls on midnight
// and so opens a new day, and g6 is too long for one line. The layout test measures g6, g7 and g8,
// so keep g7 a short message from someone else and g8 one of Ana's own.
void GroupChat(MainScreen& s)
{
    Open(s, QStringLiteral("Navidad en familia - CHAT DE GRUPO"));
    Fill(*s.chat,
         {
             {"g1", "SYSTEM", "QUORREL BOT", "23/12/2026 18:02:11", "Carla se ha unido al grupo"},
             {"g2", "ana", "Ana", "23/12/2026 18:05:40", "¡Bienvenida, Carla! 🎄"},
             {"g3", "carla", "Carla", "23/12/2026 18:07:02", "Gracias 😊 ¿Cuándo es el sorteo?"},
             {"g4", "bea", "Bea", "23/12/2026 18:09:15", "Mañana por la mañana, cuando estemos todos"},
             {"g5", "ana", "Ana", "24/12/2026 00:00:00", "¡Feliz Nochebuena a todos!"},
             {"g6", "dani", "Dani", "24/12/2026 09:12:33",
              "Recordad que el presupuesto es de 20 € y que la entrega de regalos es el día 25 después de comer, "
              "en casa de la abuela. ¡Nada de calcetines!"},
             {"g7", "bea", "Bea", "24/12/2026 09:14:00", "Jajaja vale"},
             {"g8", "ana", "Ana", "24/12/2026 09:15:27", "Yo llevo los turrones"},
         },
         "ana");
}

// The giver's view of the personal chat: with "giver" as the person, p1, p3 and p5 are own
// messages and p2 and p4 the other's. It shares its five lines with ReceiverSide, so change both
// lists together to keep the two pictures the same conversation.
void GiverSide(MainScreen& s)
{
    Open(s, QStringLiteral("Navidad en familia - ERES INVISIBLE"));
    s.chat->_btAudioRecorder->setVisible(true);
    Fill(*s.chat,
         {
             {"p1", "giver", "QUORREL", "24/12/2026 10:01:00", "¡Hola! Soy tu amigo invisible 🎁"},
             {"p2", "receiver", "Bea", "24/12/2026 10:03:12", "¡Qué intriga! ¿Te conozco mucho?"},
             {"p3", "giver", "QUORREL", "24/12/2026 10:04:45", ""},
             {"p4", "receiver", "Bea", "24/12/2026 10:06:30", "Jajaja esa voz no te la reconozco"},
             {"p5", "giver", "QUORREL", "24/12/2026 10:07:02", "¿Prefieres libros o algo para la cocina?"},
         },
         "giver");
}

// The same conversation from the other end: with "receiver" as the person, p2 and p4 become the
// own messages.
void ReceiverSide(MainScreen& s)
{
    Open(s, QStringLiteral("Navidad en familia - ERES VISIBLE"));
    Fill(*s.chat,
         {
             {"p1", "giver", "QUORREL", "24/12/2026 10:01:00", "¡Hola! Soy tu amigo invisible 🎁"},
             {"p2", "receiver", "Bea", "24/12/2026 10:03:12", "¡Qué intriga! ¿Te conozco mucho?"},
             {"p3", "giver", "QUORREL", "24/12/2026 10:04:45", ""},
             {"p4", "receiver", "Bea", "24/12/2026 10:06:30", "Jajaja esa voz no te la reconozco"},
             {"p5", "giver", "QUORREL", "24/12/2026 10:07:02", "¿Prefieres libros o algo para la cocina?"},
         },
         "receiver");
    // The voice message is playing: its wave replaces the play button and fills up.
    s.chat->GridMessages->ActivateSoundWaveImage("p3");
    // Both playback calls find their row by id, so they have to come after Fill; 0.45 leaves the
    // wave a little under half full.
    s.chat->GridMessages->SetPlayedShare("p3", 0.45);
    s.chat->_textMessage->setText(QStringLiteral("Libros, sin duda"));
}

// The marker is switched on directly, without scrolling up and waiting for a message to arrive.
void ReadingOlder(MainScreen& s)
{
    GroupChat(s);
    s.chat->BtNewMessages->setVisible(true);
}

// A member's text far longer than the field allows, under a name that tries to turn the line around.
const std::string kLongId = "h1";
void LongText(MainScreen& s)
{
    Open(s, QStringLiteral("Navidad en familia - CHAT DE GRUPO"));
    std::string text;
    while (text.size() < 20000)
        text += "Esto es un texto larguísimo que nadie debería tener que leer entero en una burbuja. ";
    Fill(*s.chat,
         {
             {"g7", "bea", "Bea", "24/12/2026 09:14:00", "Jajaja vale"},
             {kLongId, "dani", "\u202EDani", "24/12/2026 09:15:00", text},
         },
         "ana");
}

// One picture: the name ends up in the file name, and the function fills a freshly loaded screen.
struct Shot {
    const char* name;
    void (*show)(MainScreen&);
};

const Shot shots[] = {
    {"chat-group", GroupChat},           {"chat-personal-giver", GiverSide}, {"chat-personal-receiver", ReceiverSide},
    {"chat-new-messages", ReadingOlder}, {"chat-long-text", LongText},
};

// The chat page and the notice banner of the design on a phone-sized window, bound to a main
// screen themed as the app does it; the other screens stay out of the pictures.
constexpr const char* kHost = R"(
import QtQuick
import QtQuick.Window
import Quorrel.Screens

Window {
    id: root
    required property MainScreen screen
    width: 400
    height: 800
    visible: true
    color: screen.backdrop.ImageBackground.color
    ChatPage { view: root.screen.chat; wishList: root.screen.wishList; headerImage: root.screen.backdrop.ImageHeader; backgroundImage: root.screen.backdrop.ImageBackground }
    NoticeBanner { view: root.screen.notice }
}
)";

class ChatScreenshotTest : public DesignFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void load(const QString& theme)
    {
        loaded.reset();
        themeManager.SetTheme(theme);
        loaded = std::make_unique<LoadedDesign>(themeManager, themeChanged, clock);
        QObject::connect(loaded->engine.get(), &QQmlApplicationEngine::warnings, [](const QList<QQmlError>& warnings) {
            for (const QQmlError& warning : warnings)
                ADD_FAILURE() << warning.toString().toStdString();
        });
        loaded->engine->setInitialProperties({{QStringLiteral("screen"), QVariant::fromValue(&loaded->screen)}});
        loaded->engine->loadData(kHost, QUrl(QStringLiteral("qrc:/Quorrel/ChatHost.qml")));
        ASSERT_FALSE(loaded->engine->rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow*>(loaded->engine->rootObjects().constLast());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        parkPointer();
        loaded->themed.Start(static_cast<int>(window->width() * window->devicePixelRatio()));
        settle();
    }

    // The bubble of the row showing `id`, in window coordinates.
    QRectF bubbleOf(const std::string& id)
    {
        // A row that is not found gives an empty rectangle, so callers check isEmpty before they
        // trust its edges.
        QQuickItem* row = findItem(QString::fromStdString(id));
        if (!row || row->childItems().isEmpty())
            return {};
        // This relies on the row's design: the bubble has to stay the first child item of the row.
        QQuickItem* bubble = row->childItems().front();
        return bubble->mapRectToScene(QRectF(0, 0, bubble->width(), bubble->height()));
    }
};

TEST_P(ChatScreenshotTest, RendersTheChatsInTheTheme)
{
    const QString theme = GetParam();
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        load(theme);
        shot.show(screen());
        settle();
        emit screen().chat->scrollToEndRequested();
        QTest::qWait(250); // the rows' fade-in
        shoot(QStringLiteral("%1-%2.png").arg(theme, shot.name));
        shootEverySize(QStringLiteral("%1-%2").arg(theme, shot.name));
    }
}

TEST_P(ChatScreenshotTest, OwnMessagesRightOthersLeftLongTextsWrapped)
{
    load(GetParam());
    GroupChat(screen());
    settle();
    emit screen().chat->scrollToEndRequested();
    settle();
    const qreal width = window->width();
    // These are the last three messages, the ones that the scroll to the end brings into view.
    const QRectF own = bubbleOf("g8");
    const QRectF other = bubbleOf("g7");
    const QRectF longText = bubbleOf("g6");
    ASSERT_FALSE(own.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    EXPECT_GT(own.left(), width / 2);
    // The margin is 12 on either side: in a window 400 wide, an own bubble ends at 388 and another
    // person's begins at 12, give or take 1.
    EXPECT_NEAR(own.right(), width - 12, 1);
    EXPECT_LT(other.right(), width / 2);
    EXPECT_NEAR(other.left(), 12, 1);
    EXPECT_LE(longText.right(), width - 12);
    // g7 fits on one line and serves as the measure: if its bubble is 40 high, the long one must
    // be higher than 60.
    EXPECT_GT(longText.height(), 3 * other.height() / 2) << "the long text did not wrap";
    EXPECT_NE(findItem(QStringLiteral("DayMessage")), nullptr);
    // Each row's texts carry the row's id, as the automation channel reads them.
    EXPECT_EQ(findItem(QStringLiteral("g6/Sender"))->property("text").toString(), "Dani");
    EXPECT_EQ(findItem(QStringLiteral("g7/TextMessage"))->property("text").toString(), "Jajaja vale");
    EXPECT_EQ(findItem(QStringLiteral("g7/DateTime"))->property("text").toString(), "09:14");
}

TEST_P(ChatScreenshotTest, ALongTextShowsCollapsedUntilVerMasIsTapped)
{
    load(GetParam());
    LongText(screen());
    settle();
    emit screen().chat->scrollToEndRequested();
    settle();
    const QRectF collapsed = bubbleOf(kLongId);
    EXPECT_EQ(findItem(QStringLiteral("h1/Sender"))->property("text").toString(), "Dani");
    QQuickItem* more = findItem(QStringLiteral("h1/BtSeeMore"));
    ASSERT_NE(more, nullptr);
    ASSERT_TRUE(more->isVisible());
    EXPECT_EQ(more->property("text").toString(), "Ver más");
    const QPointF tap = more->mapToScene(more->boundingRect().center());
    ASSERT_TRUE(window->contentItem()->contains(tap)) << tap.x() << "," << tap.y();
    QTest::mouseClick(window, Qt::LeftButton, {}, tap.toPoint());
    settle();
    EXPECT_FALSE(more->isVisible());
    EXPECT_EQ(findItem(QStringLiteral("h1/TextMessage"))->property("text").toString().size(), kMaxMessageLength + 1);
    // The bubble grows once the list lays the row out again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bubbleOf(kLongId).height() > 3 * collapsed.height(); }))
        << bubbleOf(kLongId).height() << " against " << collapsed.height();
}

// Every element of the chat view has its item, which follows the element's visibility, and every
// button's item clicks it.
TEST_P(ChatScreenshotTest, EveryElementHasItsItem)
{
    load(GetParam());
    screen().title->PanelTitle->setVisible(false);
    const auto elements = quorrel::ui::viewElements(*screen().chat);
    // The lower bound keeps the loops below from passing on an empty or nearly empty list.
    ASSERT_GE(elements.size(), 8);
    // An item counts as visible only if its parents are too, so everything is shown before single
    // elements are tried.
    for (quorrel::ui::Element* element : elements)
        element->setVisible(true);
    settle();
    for (quorrel::ui::Element* element : elements) {
        const std::string name = element->objectName().toStdString();
        QQuickItem* item = findItem(element->objectName());
        ASSERT_NE(item, nullptr) << "no item bound to " << name;
        EXPECT_TRUE(item->isVisible()) << name;
        element->setVisible(false);
        EXPECT_FALSE(item->isVisible()) << name;
        // Shown again before the next element, whose item may lie inside this one and would
        // otherwise be hidden with it.
        element->setVisible(true);
        if (auto* button = qobject_cast<quorrel::ui::Button*>(element)) {
            int clicks = 0;
            button->addListener([&] { ++clicks; });
            // The item is activated by its method name, as the design exposes it. The count must
            // be exactly 1: 0 means that the item does not reach the button, 2 that it clicks it
            // twice.
            QMetaObject::invokeMethod(item, "activate");
            EXPECT_EQ(clicks, 1) << name;
            // The listener holds a reference to the local counter, so it must go before the
            // counter does.
            button->removeAllListeners();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, ChatScreenshotTest, ::testing::Values("christmas", "light", "dark"));

// The chat with a keyboard and a mouse: Enter sends, Shift+Enter starts a new line, and a
// message's text is selected with the mouse and copied with Ctrl+C.
class ChatKeysTest : public ChatScreenshotTest {
protected:
    void typeText(const char* text)
    {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window, *c);
    }
};

TEST_F(ChatKeysTest, EnterSendsAndShiftEnterStartsANewLine)
{
    load("light");
    GroupChat(screen());
    settle();
    QStringList sent;
    quorrel::ui::InputField& field = *screen().chat->_textMessage;
    field.addSubmitListener([&](const QString& text) { sent << text; });
    QQuickItem* item = findItem(QStringLiteral("_textMessage"));
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(item->boundingRect().center()).toPoint());
    ASSERT_TRUE(item->hasActiveFocus());
    typeText("hola");
    QTest::keyClick(window, Qt::Key_Return, Qt::ShiftModifier);
    typeText("que tal");
    EXPECT_EQ(field.text(), "hola\nque tal");
    EXPECT_TRUE(sent.isEmpty());
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(sent, QStringList{"hola\nque tal"});
    // As the chat screen does once it is sent; the keypad's Enter sends too.
    field.setText(QString());
    settle();
    typeText("y");
    QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(sent, (QStringList{"hola\nque tal", "y"}));
}

TEST_F(ChatKeysTest, AMessagesTextIsSelectedWithTheMouseAndCopied)
{
    load("light");
    GroupChat(screen());
    settle();
    emit screen().chat->scrollToEndRequested();
    settle();
    QQuickItem* text = findItem(QStringLiteral("g7/TextMessage"));
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->property("text").toString(), "Jajaja vale");
    QGuiApplication::clipboard()->clear();
    // A double click takes the word under it; Ctrl+C copies it.
    QTest::mouseDClick(window, Qt::LeftButton, {}, text->mapToScene(QPointF(8, text->height() / 2)).toPoint());
    EXPECT_EQ(text->property("selectedText").toString(), "Jajaja");
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Jajaja");
    // The text stays as it was: it is read-only.
    typeText("x");
    EXPECT_EQ(text->property("text").toString(), "Jajaja vale");
}

} // namespace
