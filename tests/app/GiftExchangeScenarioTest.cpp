// A whole gift exchange as four people live it: four app processes, each with its own data folder,
// preferences and keyring, against one quorrel-server process, driven only through each app's
// automation channel (taps, typing, wheels, texts, item lists and the clipboard). Each step's
// screenshot lands in the folder printed at the start.
#include "AppProcess.h"
#include "E2eSupport.h"
#include "NotificationDaemon.h"
#include "PrivateKeyring.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>
#include <QUuid>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <utility>

namespace quorrel::test {
namespace {

using Rows = ItemRows;

std::filesystem::path exchangeShots()
{
    static const std::filesystem::path folder = [] {
        const auto path = screenshotFolder("gift-exchange");
        // This run's pictures only: an earlier run's would pass for steps this one never reached.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(path, ignored))
            std::filesystem::remove(entry.path(), ignored);
        std::printf("Screenshots of the gift exchange: %s\n", path.string().c_str());
        return path;
    }();
    return folder;
}

// The server as an operator runs it: one process, its data folder, SIGTERM to stop. Its output
// goes to a file beside the data folder as it is written.
class ServerProcess {
public:
    explicit ServerProcess(std::filesystem::path data)
        : _data(std::move(data)), _outputFile(QString::fromStdString(_data.string() + ".output.log"))
    {
    }
    ~ServerProcess() { stop(); }

    bool start(int port, QString& error)
    {
        _process.setProcessChannelMode(QProcess::MergedChannels);
        _process.setStandardOutputFile(_outputFile, QIODevice::Append);
        _process.start(
            QStringLiteral(QUORREL_SERVER_PATH),
            {"--listen", QString("127.0.0.1:%1").arg(port), "--data", QString::fromStdString(_data.string())});
        if (!_process.waitForStarted(5000)) {
            error = _process.errorString();
            return false;
        }
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && _process.state() == QProcess::Running && !output().contains("listening on"))
            QThread::msleep(50); // polling interval, not one of the server's waits
        if (!output().contains("listening on")) {
            error = output();
            return false;
        }
        return true;
    }
    int stop()
    {
        if (_process.state() == QProcess::NotRunning)
            return _process.exitCode();
        _process.terminate(); // SIGTERM
        if (!_process.waitForFinished(15000)) {
            _process.kill();
            _process.waitForFinished(5000);
            return -1;
        }
        return _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -1;
    }
    [[nodiscard]] const std::filesystem::path& data() const { return _data; }
    [[nodiscard]] QString output() const { return outputFileText(_outputFile); }

private:
    std::filesystem::path _data;
    QString _outputFile;
    QProcess _process;
};

struct Person {
    QString name;
    QString email;
    QTemporaryDir home;                      // data and config: this person's own
    std::unique_ptr<PrivateKeyring> keyring; // outlives the app's restarts, like a phone's
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<AppProcess> app;
    QStringList arguments;
};

class GiftExchangeScenarioTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(serverHome.isValid());
        port = freePort();
        server = std::make_unique<ServerProcess>(std::filesystem::path(serverHome.path().toStdString()) / "server");
        QString error;
        ASSERT_TRUE(server->start(port, error)) << error.toStdString();
        url = QString("http://127.0.0.1:%1").arg(port);
        exchangeShots();
    }

    // --- The automation channel, as a person's taps ---
    void click(Person& p, const QString& name)
    {
        QString error;
        ASSERT_TRUE(p.app->click(name, error))
            << p.name.toStdString() << " " << name.toStdString() << ": " << error.toStdString();
    }
    void type(Person& p, const QString& name, const QString& text)
    {
        QString error;
        ASSERT_TRUE(p.app->type(name, text, error))
            << p.name.toStdString() << " " << name.toStdString() << ": " << error.toStdString();
    }
    void clickRow(Person& p, const QString& list, int row, const QString& part = {})
    {
        QString error;
        ASSERT_TRUE(p.app->clickRow(list, row, part, error))
            << p.name.toStdString() << " " << list.toStdString() << ": " << error.toStdString();
    }
    // Waits for `name` to stand still (before a screenshot, which no tap precedes).
    void settled(Person& p, const QString& name)
    {
        QString error;
        ASSERT_TRUE(p.app->settled(name, error)) << p.name.toStdString() << ": " << error.toStdString();
    }
    void waitFor(Person& p, const QStringList& shown, const QStringList& hidden = {})
    {
        ASSERT_TRUE(p.app->waitUntil(shown, hidden))
            << p.name.toStdString() << " waits for " << shown.join(',').toStdString() << " without "
            << hidden.join(',').toStdString() << "; shown: " << p.app->visible().join(' ').toStdString() << "\n"
            << p.app->output().right(3000).toStdString();
    }
    static Rows items(Person& p, const QString& list) { return itemTexts(*p.app, list); }
    static bool waitForItems(Person& p, const QString& list, const std::function<bool(const Rows&)>& done,
                             int seconds = 30)
    {
        return quorrel::test::waitForItems(*p.app, list, done, seconds);
    }
    static int rowNamed(Person& p, const QString& list, const QString& first)
    {
        const Rows rows = items(p, list);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].value(0) == first)
                return int(i);
        return -1;
    }
    static QString waitForNotice(Person& p, const QString& prefix, int seconds = 30)
    {
        return quorrel::test::waitForNotice(*p.app, prefix, seconds);
    }
    void shot(Person& p, const std::string& step)
    {
        EXPECT_TRUE(p.display->screenshot(exchangeShots() / (step + "-" + p.name.toLower().toStdString() + ".png")));
    }
    void menu(Person& p, const QString& entry)
    {
        waitFor(p, {"BtMenu"});
        click(p, "BtMenu");
        waitFor(p, {entry});
        click(p, entry);
    }
    void groupMenu(Person& p, const QString& entry)
    {
        waitFor(p, {"BtMenuGroup"});
        // The menu stays open beneath the pairs panel it opened; a tap on its button would close it.
        if (!p.app->visible().contains("PanelMenuGroup"))
            click(p, "BtMenuGroup");
        waitFor(p, {"PanelMenuGroup", entry});
        click(p, entry);
    }

    // --- Steps ---
    void launch(Person& p)
    {
        if (!p.display) {
            p.display = std::make_unique<VirtualDisplay>();
            ASSERT_TRUE(p.display->running());
        }
        if (!p.keyring) {
            p.keyring = std::make_unique<PrivateKeyring>();
            ASSERT_FALSE(p.keyring->busAddress().isEmpty()) << p.keyring->error().toStdString();
        }
        p.app = std::make_unique<AppProcess>(*p.display, p.home.path(), profile + p.name.toLower(),
                                             QStringList{"--server", url, "--log-level", "debug"} + p.arguments);
        p.app->setEnvironment("DBUS_SESSION_BUS_ADDRESS", p.keyring->busAddress());
        QString error;
        ASSERT_TRUE(p.app->start(error)) << error.toStdString();
    }

    void registerAndName(Person& p)
    {
        ASSERT_NO_FATAL_FAILURE(launch(p));
        waitFor(p, {"PanelLogin", "BtLinkToRegister"});
        click(p, "BtLinkToRegister");
        waitFor(p, {"BtRegister"}, {"BtLogin"});
        type(p, "EmailText", p.email);
        type(p, "PasswordText", "secreto-de-" + p.name.toLower());
        click(p, "BtRegister");
        const Notice created = noticeSinceTap(*p.app, "Usuario creado");
        EXPECT_EQ(created.text,
                  QString("Usuario creado correctamente. Por favor, revisa tu bandeja de entrada y verifica tu email"));
        EXPECT_EQ(created.kind, QString("success"));
        waitFor(p, {"BtLogin"}, {"BtRegister"});
        QString link;
        for (const QDeadlineTimer deadline(15000); link.isEmpty() && !deadline.hasExpired(); QThread::msleep(50))
            link = verificationLink(server->data() / "mail", p.email.toStdString());
        if (link.isEmpty()) {
            std::error_code ignored;
            for (const auto& entry : std::filesystem::directory_iterator(server->data() / "mail", ignored))
                std::printf("mail: %s\n", entry.path().string().c_str());
        }
        ASSERT_FALSE(link.isEmpty()) << "no verification mail for " << p.email.toStdString() << "; notice "
                                     << p.app->text("TextMessage").toStdString()
                                     << "\nserver: " << server->output().right(3000).toStdString() << "\n"
                                     << p.app->output().right(3000).toStdString();
        ASSERT_EQ(httpGet(link), 200);
        click(p, "BtLogin");
        waitFor(p, {"InputFieldDisplayName"});
        type(p, "InputFieldDisplayName", p.name);
        click(p, "BtAddDisplayName");
        waitFor(p, {"PanelGroups", "BtMenu"}, {"PanelDisplayName", "PanelLogin"});
        // The first run opens the help tour over the list a second later.
        ASSERT_TRUE(pageShownSinceTap(*p.app, "PanelHelp")) << p.name.toStdString() << ": the first run's help tour";
        click(p, "BtBackHelp");
        waitFor(p, {"PanelGroups"}, {"PanelHelp"});
    }

    void chooseTheme(Person& p, const QString& themeButton)
    {
        menu(p, "BtAjustes");
        waitFor(p, {"PanelAjustes", themeButton});
        click(p, themeButton);
        click(p, "BtBackAjustes");
        waitFor(p, {"PanelGroups"}, {"PanelAjustes"});
    }

    // Turns wheel `wheel` to its entry `index` of `count`.
    void wheel(Person& p, const QString& wheel, int index, int count)
    {
        QString error;
        ASSERT_TRUE(p.app->scroll(wheel, (index + 0.5) / count, error))
            << wheel.toStdString() << ": " << error.toStdString();
    }

    // A date of this year on the picker's wheels, for the date field `field`.
    void pickDate(Person& p, const QString& field, int day, int month)
    {
        click(p, field);
        waitFor(p, {"PanelDatePicker", "_dayDatePicker"});
        wheel(p, "_dayDatePicker", day - 1, 31);
        wheel(p, "_monthDatePicker", month - 1, 12);
        // The year wheel stays on this year, the one it opens on, untouched.
        settled(p, "_monthDatePicker");
        shot(p, "2-date-wheels");
        click(p, "_btConfirm");
        waitFor(p, {"PanelNewGroup"}, {"PanelDatePicker"});
    }

    // From the home view: the editor's first step filled in, the dates on the wheels.
    void fillStep1(Person& p, const QString& name, const QString& budget)
    {
        menu(p, "BtNewGroup");
        waitFor(p, {"PanelNewGroup", "TextNewGroupName"});
        type(p, "TextNewGroupName", name);
        const QString year = QString::number(QDate::currentDate().year());
        ASSERT_NO_FATAL_FAILURE(pickDate(p, "IFDrawDate", 20, 12));
        EXPECT_EQ(p.app->text("IFDrawDate"), "20/12/" + year);
        ASSERT_NO_FATAL_FAILURE(pickDate(p, "IFGiftDate", 24, 12));
        EXPECT_EQ(p.app->text("IFGiftDate"), "24/12/" + year);
        type(p, "IFPresupuesto", budget);
    }

    QStringList chatRows(Person& p) // sender + text of each message row shown, in screen order
    {
        QStringList rows;
        for (const QString& name : p.app->visible())
            if (name.endsWith("/TextMessage")) {
                const QString id = name.chopped(QString("/TextMessage").size());
                rows << p.app->text(id + "/Sender") + ": " + p.app->text(name);
            }
        return rows;
    }
    bool waitForChat(Person& p, const std::function<bool(const QStringList&)>& done, int seconds = 30)
    {
        const QDeadlineTimer deadline(seconds * 1000);
        while (!deadline.hasExpired()) {
            if (done(chatRows(p)))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    // One tap, also while the chat is still opening: the message then waits for its chat.
    void send(Person& p, const QString& text)
    {
        type(p, "_textMessage", text);
        click(p, "BtSend");
        ASSERT_TRUE(waitForChat(p,
                                [&](const QStringList& rows) {
                                    return std::any_of(rows.begin(), rows.end(),
                                                       [&](const QString& r) { return r.endsWith(": " + text); });
                                }))
            << p.name.toStdString() << " never shows own " << text.toStdString() << "\n"
            << p.app->output().right(3000).toStdString();
    }
    static QString voiceRow(Person& p)
    {
        for (const QString& name : p.app->visible())
            if (name.endsWith("/BtPlayAudio"))
                return name.chopped(QString("/BtPlayAudio").size());
        return {};
    }
    // The giver records a second of the microphone, disguises it and sends it; the receiver plays
    // it: the row's waveform shows while it plays and hides after.
    void sendAndPlayVoice(Person& giver, Person& receiver)
    {
        click(giver, "_btAudioRecorder");
        waitFor(giver, {"PanelAudioRecorder", "BtStart"});
        click(giver, "BtStart");
        waitFor(giver, {"BtStop"}, {"BtStart"});
        // A real second of sound from the (virtual) microphone: the countdown from 10 has ticked.
        const QString start = giver.app->text("TextCount");
        const QDeadlineTimer recorded(30000);
        while (giver.app->text("TextCount") == start && !recorded.hasExpired())
            QThread::msleep(50); // polling interval, not one of the app's waits
        ASSERT_NE(giver.app->text("TextCount"), start) << "the recording's countdown never moved";
        click(giver, "BtStop");
        waitFor(giver, {"BtNext", "BtPlay"});
        click(giver, "BtNext");
        waitFor(giver, {"Panel2", "Toogle4", "BtPlay2"});
        click(giver, "Toogle4");
        click(giver, "BtPlay2");
        waitFor(giver, {"BtFinish"});
        shot(giver, "6-voice-effects-" + giver.name.toLower().toStdString());
        click(giver, "BtFinish");
        waitFor(giver, {"PanelMessages"}, {"PanelAudioRecorder"});
        QString id;
        for (const QDeadlineTimer deadline(30000); id.isEmpty() && !deadline.hasExpired(); QThread::msleep(50))
            id = voiceRow(receiver);
        ASSERT_FALSE(id.isEmpty()) << receiver.name.toStdString() << " never shows the voice message\n"
                                   << giver.app->output().right(3000).toStdString();
        EXPECT_EQ(receiver.app->text(id + "/Sender"), QString("QUORREL"));
        // While it plays, the row's waveform takes the play button's place; after it, the button is back.
        EXPECT_FALSE(receiver.app->visible().contains(id + "/SoundWaveImageFilled"));
        click(receiver, id + "/BtPlayAudio");
        waitFor(receiver, {id + "/SoundWaveImageFilled"}, {id + "/BtPlayAudio"});
        shot(receiver, "6-voice-playing-" + receiver.name.toLower().toStdString());
        waitFor(receiver, {id + "/BtPlayAudio"});
    }
    // From the group's chat list to one of its chats.
    void openChat(Person& p, const QString& slot)
    {
        waitFor(p, {"PanelChats"});
        // The chat with one's recipient takes a touch once it names them, as a person sees it.
        ASSERT_TRUE(waitForItems(p, slot,
                                 [](const Rows& rows) {
                                     return rows.size() == 1 && !rows[0].value(0).isEmpty()
                                         && !rows[0].value(0).endsWith("CON ");
                                 }))
            << p.name.toStdString() << " " << slot.toStdString();
        clickRow(p, slot, 0);
        waitFor(p, {"PanelMessages", "_textMessage", "BtSend"});
    }
    void backToChats(Person& p)
    {
        click(p, "BtBackMessages");
        waitFor(p, {"PanelChats"}, {"PanelMessages"});
    }
    void openGroup(Person& p, const QString& group)
    {
        waitFor(p, {"PanelGroups"});
        ASSERT_TRUE(waitForItems(p, "GridGroups", [&](const Rows&) { return rowNamed(p, "GridGroups", group) >= 0; }))
            << p.name.toStdString() << " has no " << group.toStdString();
        clickRow(p, "GridGroups", rowNamed(p, "GridGroups", group));
        waitFor(p, {"PanelChats", "BtMenuGroup"}, {"PanelGroups"});
    }
    void backHome(Person& p)
    {
        click(p, "BtBackGroup");
        waitFor(p, {"PanelGroups"}, {"PanelChats"});
    }
    void joinByCode(Person& p, const QString& code)
    {
        menu(p, "BtJoinGroup");
        waitFor(p, {"PanelJoinGroup", "IFCodeJoinGroup"});
        type(p, "IFCodeJoinGroup", code);
        click(p, "BtRealJoinGroup");
    }

    QTemporaryDir serverHome;
    const QString profile = QStringLiteral("gift") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    std::unique_ptr<ServerProcess> server;
    int port = 0;
    QString url;
};

TEST_F(GiftExchangeScenarioTest, FourPeopleRunAWholeExchangeOnOneServerThatRestartsInTheMiddle)
{
    Person ana{"Ana", "ana@example.com"}, luis{"Luis", "luis@example.com"}, marta{"Marta", "marta@example.com"},
        pablo{"Pablo", "pablo@example.com"};
    std::array<Person*, 4> everyone{&ana, &luis, &marta, &pablo};
    const QString pabloPhone = "+34 612 345 678";
    // Ana's phone book holds Pablo's number (the app's contacts come from its configuration).
    {
        const QString config = ana.home.filePath("quorrel.toml");
        std::ofstream(config.toStdString()) << "[[contacts]]\nname = \"Pablo\"\nphone_number = \"+34612345678\"\n"
                                            << "[[contacts]]\nname = \"Lucía\"\nphone_number = \"+34611223344\"\n";
        ana.arguments = {"--config", config};
    }

    // 1. Four registrations, each verified from the server's mail folder; Pablo's phone number.
    for (Person* p : everyone)
        ASSERT_NO_FATAL_FAILURE(registerAndName(*p));
    // Each picks a look of their own in the settings, so every theme goes through the exchange.
    for (const auto& [p, theme] : {std::pair{&luis, "BtThemeDark"}, {&marta, "BtThemeLight"}, {&pablo, "BtThemeDark"}})
        ASSERT_NO_FATAL_FAILURE(chooseTheme(*p, theme));
    for (Person* p : everyone)
        shot(*p, "1-home");
    menu(pablo, "BtProfile");
    waitFor(pablo, {"PanelInfoDisplayName", "InputFieldPhoneNumber"});
    type(pablo, "InputFieldPhoneNumber", pabloPhone);
    click(pablo, "BtSavePhoneNumber");
    EXPECT_EQ(waitForNotice(pablo, "Teléfono"), QString("Teléfono guardado"));
    shot(pablo, "1-profile-phone");
    click(pablo, "BtBackDisplayName");
    waitFor(pablo, {"PanelGroups"}, {"PanelInfoDisplayName"});

    // 2. Ana's group through the editor; the code on her clipboard; one edit.
    const QString group = "Navidad en familia";
    ASSERT_NO_FATAL_FAILURE(fillStep1(ana, group, "20 €"));
    shot(ana, "2-editor");
    click(ana, "BtNextStep1");
    waitFor(ana, {"PanelGroups"}, {"PanelNewGroup"});
    ASSERT_TRUE(waitForItems(ana, "GridGroups", [&](const Rows&) { return rowNamed(ana, "GridGroups", group) >= 0; }));
    QString code;
    for (const QDeadlineTimer deadline(15000); code.isEmpty() && !deadline.hasExpired(); QThread::msleep(50))
        code = ana.app->request({{"do", "clipboard"}}).value("text").toString();
    ASSERT_TRUE(code.startsWith('-')) << "the group's code on the clipboard: " << code.toStdString();
    shot(ana, "2-created");
    ASSERT_NO_FATAL_FAILURE(openGroup(ana, group));
    groupMenu(ana, "BtEditGroup");
    waitFor(ana, {"PanelNewGroup", "IFPresupuesto"});
    EXPECT_EQ(ana.app->text("TextNewGroupName"), group);
    EXPECT_EQ(ana.app->text("IFPresupuesto"), QString("20 €"));
    ASSERT_NO_FATAL_FAILURE(pickDate(ana, "IFGiftDate", 26, 12));
    click(ana, "BtNextStep1");
    EXPECT_EQ(waitForNotice(ana, "Grupo actualizado"), QString("Grupo actualizado correctamente"));
    waitFor(ana, {}, {"PanelNewGroup"});
    shot(ana, "2-edited");
    if (ana.app->visible().contains("PanelChats"))
        backHome(ana);
    EXPECT_TRUE(waitForItems(ana, "GridGroups",
                             [&](const Rows& rows) { return rows.size() == 1 && rows[0].value(0) == group; }));

    // 3. Ana shares the invitation with the group's short code; Luis joins by the long code, Marta
    // types the short one as she heard it; Marta again; Luis signs out and back in; a second group
    // picking Pablo from contacts.
    ASSERT_NO_FATAL_FAILURE(openGroup(ana, group));
    waitFor(ana, {"TextGroupShortCode", "BtShareGroupCode"});
    const QString shortCode = ana.app->text("TextGroupShortCode");
    ASSERT_EQ(shortCode.size(), 9) << "the short code shown: " << shortCode.toStdString();
    click(ana, "BtShareGroupCode");
    EXPECT_EQ(waitForNotice(ana, "Invitación"),
              QString("Invitación copiada en el portapapeles: pégala donde quieras enviarla"));
    const QString invitation = ana.app->request({{"do", "clipboard"}}).value("text").toString();
    EXPECT_TRUE(invitation.contains(shortCode) && invitation.contains(code)) << invitation.toStdString();
    shot(ana, "3-share");
    backHome(ana);
    const QString heard = shortCode.toLower().replace('-', ' ');
    for (const auto& [p, typed] : {std::pair{&luis, code}, std::pair{&marta, heard}}) {
        joinByCode(*p, typed);
        EXPECT_EQ(waitForNotice(*p, "Bienvenido"), "Bienvenido al grupo '" + group + "'");
        EXPECT_TRUE(waitForItems(*p, "GridGroups",
                                 [&](const Rows& rows) { return rows.size() == 1 && rows[0].value(0) == group; }));
        shot(*p, "3-joined");
    }
    joinByCode(marta, shortCode);
    EXPECT_EQ(waitForNotice(marta, "No añadido"), QString("No añadido. Usuario ya estaba en el grupo"));
    shot(marta, "3-already-in");
    menu(luis, "BtSignOut");
    waitFor(luis, {"PanelLogin", "BtLogin"}, {"PanelGroups"});
    EXPECT_TRUE(luis.app->text("EmailText").isEmpty());
    shot(luis, "3-signed-out");
    type(luis, "EmailText", luis.email);
    type(luis, "PasswordText", "secreto-de-luis");
    click(luis, "BtLogin");
    waitFor(luis, {"PanelGroups"}, {"PanelLogin"});
    EXPECT_TRUE(waitForItems(luis, "GridGroups",
                             [&](const Rows& rows) { return rows.size() == 1 && rows[0].value(0) == group; }));
    const QString second = "Amigo invisible del trabajo";
    ASSERT_NO_FATAL_FAILURE(fillStep1(ana, second, "10 €"));
    click(ana, "BtGoToStep2");
    waitFor(ana, {"PanelStep2", "GridContacts"});
    ASSERT_TRUE(waitForItems(ana, "GridContacts",
                             [&](const Rows& rows) {
                                 return std::any_of(rows.begin(), rows.end(),
                                                    [](const QStringList& r) { return r.value(0) == "Pablo"; });
                             }))
        << "contacts found on the server: " << ana.app->output().right(2000).toStdString();
    clickRow(ana, "GridContacts", rowNamed(ana, "GridContacts", "Pablo"));
    shot(ana, "3-contacts");
    click(ana, "BtNextStep2");
    waitFor(ana, {"PanelGroups"}, {"PanelNewGroup"});
    EXPECT_TRUE(waitForItems(pablo, "GridGroups", [&](const Rows& rows) {
        return rows.size() == 1 && rows[0].value(0) == second;
    })) << "Pablo is in the second group";
    shot(pablo, "3-second-group");

    // 4. Pablo joins the first group; the participants in join order; Ana removes him; he joins again.
    joinByCode(pablo, code);
    EXPECT_EQ(waitForNotice(pablo, "Bienvenido"), "Bienvenido al grupo '" + group + "'");
    ASSERT_NO_FATAL_FAILURE(openGroup(ana, group));
    groupMenu(ana, "BtShowPlayers");
    waitFor(ana, {"PanelPlayers"});
    const auto namesOf = [](const Rows& rows) {
        QStringList names;
        for (const auto& r : rows)
            names << r.value(0);
        return names;
    };
    EXPECT_TRUE(waitForItems(ana, "GridPlayers", [&](const Rows& rows) {
        return namesOf(rows) == QStringList{"Ana", "Luis", "Marta", "Pablo"};
    })) << namesOf(items(ana, "GridPlayers")).join(',').toStdString();
    shot(ana, "4-participants");
    clickRow(ana, "GridPlayers", 3, "_btDelete");
    waitFor(ana, {"PanelConfirmation", "BtConfirm"});
    EXPECT_EQ(ana.app->text("TextAction"), QString("Quitar a Pablo del grupo «%1»").arg(group));
    click(ana, "BtConfirm");
    EXPECT_TRUE(waitForItems(ana, "GridPlayers", [&](const Rows& rows) {
        return namesOf(rows) == QStringList{"Ana", "Luis", "Marta"};
    }));
    shot(ana, "4-removed");
    click(ana, "BtBackPlayers");
    waitFor(ana, {"PanelChats"}, {"PanelPlayers"});
    joinByCode(pablo, code);
    EXPECT_EQ(waitForNotice(pablo, "Bienvenido"), "Bienvenido al grupo '" + group + "'");
    EXPECT_TRUE(waitForItems(pablo, "GridGroups", [&](const Rows& rows) {
        return std::count_if(rows.begin(), rows.end(), [&](const QStringList& r) { return r.value(0) == group; }) == 1;
    })) << "Pablo lists the group once";

    // 4b. Luis and Marta are a couple: Ana keeps them from drawing each other.
    groupMenu(ana, "BtExclusions");
    waitFor(ana, {"PanelExclusions", "PanelAddExclusion"});
    ASSERT_TRUE(waitForItems(ana, "GridGiverChoices", [](const Rows& rows) { return rows.size() == 4; }));
    clickRow(ana, "GridGiverChoices", rowNamed(ana, "GridGiverChoices", "Luis"));
    clickRow(ana, "GridReceiverChoices", rowNamed(ana, "GridReceiverChoices", "Marta"));
    EXPECT_EQ(ana.app->text("TextExclusionPreview"), QString("Luis y Marta no se regalan entre sí"));
    click(ana, "BtAddExclusion");
    EXPECT_EQ(waitForNotice(ana, "Exclusi"), QString("Exclusión añadida"));
    EXPECT_TRUE(waitForItems(ana, "GridExclusions",
                             [](const Rows& rows) { return rows == Rows{{"Luis y Marta no se regalan entre sí"}}; }));
    shot(ana, "4-exclusions");
    click(ana, "BtBackExclusions");
    waitFor(ana, {"PanelChats"}, {"PanelExclusions"});

    // 5. The draw: each sees the three chats and reads their own recipient; one derangement.
    groupMenu(ana, "BtRaffle");
    waitFor(ana, {"PanelConfirmation", "BtConfirm"});
    click(ana, "BtConfirm");
    EXPECT_EQ(waitForNotice(ana, "¡Sorteo"), QString("¡Sorteo completado!"));
    std::map<QString, QString> givesTo;
    for (Person* p : everyone) {
        if (p != &ana) {
            ASSERT_NO_FATAL_FAILURE(openGroup(*p, group));
        }
        ASSERT_TRUE(waitForItems(*p, "InvisibleSlot", [](const Rows& rows) {
            return rows.size() == 1 && rows[0].value(0).size() > QString("CHAT ANÓNIMO CON ").size();
        })) << p->name.toStdString();
        // A chat row lists its title first, then its unread count.
        EXPECT_EQ(items(*p, "GlobalSlot").at(0).value(0), "CHAT DE GRUPO");
        EXPECT_EQ(items(*p, "VisibleSlot").at(0).value(0), "CHAT CON TU VELMORA");
        groupMenu(*p, "BtRaffleResult");
        const QString notice = waitForNotice(*p, "Tienes que regalar a ");
        const QString recipient = notice.mid(QString("Tienes que regalar a ").size());
        EXPECT_EQ(items(*p, "InvisibleSlot").at(0).value(0), "CHAT ANÓNIMO CON " + recipient);
        shot(*p, "5-drawn");
        givesTo[p->name] = recipient;
    }
    std::set<QString> recipients;
    for (const auto& [giver, recipient] : givesTo) {
        EXPECT_NE(giver, recipient);
        recipients.insert(recipient);
    }
    EXPECT_EQ(recipients, (std::set<QString>{"Ana", "Luis", "Marta", "Pablo"})) << "everyone receives once";
    EXPECT_NE(givesTo["Luis"], "Marta");
    EXPECT_NE(givesTo["Marta"], "Luis");
    // 5b. Two days before the gift date the daily reminders tool mails every member of the group once,
    // however often it runs that day; the drawn group has no draw-day reminder left to send.
    {
        const QString giftSubject = "Subject: =?UTF-8?B?"
            + QString::fromLatin1(("Faltan 2 días para la entrega de regalos de «" + group + "»").toUtf8().toBase64())
            + "?=";
        const auto remindersRun = [&] {
            QProcess tool;
            tool.setProcessChannelMode(QProcess::MergedChannels);
            tool.start(QStringLiteral(QUORREL_REMINDERS_PATH),
                       {"--data", QString::fromStdString(server->data().string()), "--server", url, "--today",
                        QString::number(QDate::currentDate().year()) + "-12-24"});
            EXPECT_TRUE(tool.waitForFinished(60000));
            EXPECT_EQ(tool.exitCode(), 0) << tool.readAll().toStdString();
        };
        const auto giftMails = [&] {
            QStringList to;
            const QDir mail(QString::fromStdString((server->data() / "mail").string()));
            for (const QString& name : mail.entryList({"*.eml"}, QDir::Files)) {
                QFile file(mail.filePath(name));
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QString text = QString::fromUtf8(file.readAll());
                if (text.contains(giftSubject))
                    to << text.section("\r\nTo: ", 1).section("\r\n", 0, 0);
            }
            to.sort();
            return to;
        };
        remindersRun();
        remindersRun();
        EXPECT_EQ(
            giftMails(),
            (QStringList{"<ana@example.com>", "<luis@example.com>", "<marta@example.com>", "<pablo@example.com>"}));
    }

    const auto person = [&](const QString& name) -> Person& {
        return **std::find_if(everyone.begin(), everyone.end(), [&](Person* p) { return p->name == name; });
    };

    // 5c. Marta puts two wishes on her list; her giver reads them from the anonymous chat's header.
    {
        Person& marta = person("Marta");
        Person& giver =
            **std::find_if(everyone.begin(), everyone.end(), [&](Person* p) { return givesTo[p->name] == "Marta"; });
        waitFor(marta, {"PanelChats", "BtMyWishList"});
        click(marta, "BtMyWishList");
        waitFor(marta, {"PanelWishList", "TextWishListEmpty", "BtAddWish"});
        for (const auto& [wish, link] :
             {std::pair<QString, QString>{"Un libro de cocina", "https://libros.example/cocina"},
              std::pair<QString, QString>{"Unos guantes de lana", ""}}) {
            click(marta, "BtAddWish");
            waitFor(marta, {"PanelWishEditor", "IFWishText"});
            type(marta, "IFWishText", wish);
            if (!link.isEmpty())
                type(marta, "IFWishLink", link);
            click(marta, "BtSaveWish");
            waitFor(marta, {"PanelWishList"}, {"PanelWishEditor"});
        }
        const auto bothWishes = [](const Rows& rows) {
            return rows.size() == 2 && rows[0].value(0) == "Un libro de cocina"
                && rows[1].value(0) == "Unos guantes de lana";
        };
        EXPECT_TRUE(waitForItems(marta, "GridWishes", bothWishes));
        shot(marta, "5c-wishlist-own");
        click(marta, "BtBackWishList");
        waitFor(marta, {"PanelChats"}, {"PanelWishList"});

        ASSERT_NO_FATAL_FAILURE(openChat(giver, "InvisibleSlot"));
        waitFor(giver, {"BtChatWishList"});
        click(giver, "BtChatWishList");
        waitFor(giver, {"PanelWishList"}, {"BtAddWish"});
        EXPECT_EQ(giver.app->text("TextWishListTitle"), QString("Lista de deseos de Marta"));
        EXPECT_TRUE(waitForItems(giver, "GridWishes", bothWishes)) << giver.name.toStdString();
        shot(giver, "5c-wishlist-receiver");
        click(giver, "BtBackWishList");
        waitFor(giver, {"PanelMessages"}, {"PanelWishList"});
        backToChats(giver);
    }

    // 6. Each giver writes into their personal chat and records a disguised voice message; the
    // receiver sees both under the hidden name, plays the voice and answers. The microphone is the
    // sound server's virtual one (scripts/with-pulseaudio); without it the voice part is left out
    // and the test says so.
    const bool withSound = qEnvironmentVariableIsSet("QUORREL_PULSE");
    if (!withSound)
        std::printf("NOT COVERED: voice messages (no sound server; run under scripts/with-pulseaudio)\n");
    for (Person* giver : everyone) {
        Person& receiver = person(givesTo[giver->name]);
        ASSERT_NO_FATAL_FAILURE(openChat(*giver, "InvisibleSlot"));
        ASSERT_NO_FATAL_FAILURE(openChat(receiver, "VisibleSlot"));
        const QString hint = "Pista de " + giver->name + ": es algo rojo";
        // A giver who has just left the chat with their own giver once sent into that chat instead.
        EXPECT_NO_FATAL_FAILURE(send(*giver, hint));
        EXPECT_TRUE(waitForChat(receiver, [&](const QStringList& rows) { return rows.contains("QUORREL: " + hint); }))
            << chatRows(receiver).join('\n').toStdString();
        if (withSound) {
            EXPECT_NO_FATAL_FAILURE(sendAndPlayVoice(*giver, receiver));
        }
        const QString answer = "Gracias, " + receiver.name + " lo adivinará";
        EXPECT_NO_FATAL_FAILURE(send(receiver, answer));
        EXPECT_TRUE(waitForChat(*giver, [&](const QStringList& rows) {
            return rows.contains(receiver.name + ": " + answer);
        })) << chatRows(*giver).join('\n').toStdString();
        shot(*giver, "6-giver-" + giver->name.toLower().toStdString());
        shot(receiver, "6-receiver-of-" + giver->name.toLower().toStdString());
        backToChats(*giver);
        backToChats(receiver);
    }

    // 6b. Marta has read the group chat and is on her chat as a giver when Ana writes to the group:
    // her desktop (a notification daemon on her session bus) gets one notification, and back on
    // the chat list the group chat's row holds one unread mark.
    {
        Person& marta = person("Marta");
        NotificationDaemon daemon(*marta.display, marta.keyring->busAddress());
        ASSERT_TRUE(daemon.error().isEmpty()) << daemon.error().toStdString();
        ASSERT_NO_FATAL_FAILURE(openChat(marta, "GlobalSlot"));
        backToChats(marta);
        ASSERT_NO_FATAL_FAILURE(openChat(marta, "InvisibleSlot"));
        ASSERT_NO_FATAL_FAILURE(openChat(ana, "GlobalSlot"));
        ASSERT_NO_FATAL_FAILURE(send(ana, "¿Quién trae el postre?"));
        // On failure, what Marta's app logged of its notifications.
        ASSERT_TRUE(daemon.waitForReceived(1)) << [&] {
            QStringList lines = marta.app->output().split('\n');
            lines.removeIf([](const QString& line) { return !line.contains("otification"); });
            return lines.join('\n').right(3000).toStdString();
        }();
        backToChats(marta);
        EXPECT_TRUE(waitForItems(marta, "GlobalSlot", [](const Rows& rows) {
            return rows.size() == 1 && rows[0].value(1) == "1";
        })) << items(marta, "GlobalSlot").at(0).join(',').toStdString();
        shot(marta, "6b-unread-mark");
        const auto received = daemon.received();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].summary, "Nuevo mensaje en «" + group + "»");
        EXPECT_EQ(received[0].body, QString("De Ana"));
        backToChats(ana);
    }

    // 7. The server stops (SIGTERM) and starts again on its port while Ana and Luis are on the
    // group chat; what they send in the gap arrives once each, in order.
    ASSERT_NO_FATAL_FAILURE(openChat(ana, "GlobalSlot"));
    ASSERT_NO_FATAL_FAILURE(openChat(luis, "GlobalSlot"));
    ASSERT_NO_FATAL_FAILURE(send(ana, "¿Cena el 24?"));
    EXPECT_TRUE(waitForChat(luis, [](const QStringList& rows) { return rows.contains("Ana: ¿Cena el 24?"); }));
    EXPECT_EQ(server->stop(), 0);
    const QStringList gap{"Yo llevo el turrón", "Y yo los polvorones", "Nos vemos a las nueve"};
    type(ana, "_textMessage", gap[0]);
    click(ana, "BtSend");
    type(luis, "_textMessage", gap[1]);
    click(luis, "BtSend");
    type(ana, "_textMessage", gap[2]);
    click(ana, "BtSend");
    shot(ana, "7-server-down");
    {
        QString error;
        ASSERT_TRUE(server->start(port, error)) << error.toStdString();
    }
    const QStringList expected{"Ana: ¿Cena el 24?", "Ana: " + gap[0], "Luis: " + gap[1], "Ana: " + gap[2]};
    for (Person* p : {&ana, &luis}) {
        const bool arrived = waitForChat(
            *p,
            [&](const QStringList& rows) {
                return std::all_of(expected.begin(), expected.end(),
                                   [&](const QString& e) { return rows.count(e) >= 1; });
            },
            60);
        const QStringList rows = chatRows(*p);
        EXPECT_TRUE(arrived) << p->name.toStdString() << ":\n" << rows.join('\n').toStdString();
        for (const QString& e : expected)
            EXPECT_EQ(rows.count(e), 1) << p->name.toStdString() << " shows once: " << e.toStdString();
        // Each person's own messages keep the order they were sent in.
        EXPECT_LT(rows.indexOf("Ana: " + gap[0]), rows.indexOf("Ana: " + gap[2])) << rows.join('\n').toStdString();
        shot(*p, "7-after-restart");
    }
    for (Person* p : {&ana, &luis})
        backToChats(*p);

    // Marta and Pablo read the group chat too, so every member has read every message.
    for (Person* p : {&marta, &pablo}) {
        ASSERT_NO_FATAL_FAILURE(openChat(*p, "GlobalSlot"));
        EXPECT_TRUE(waitForChat(*p, [&](const QStringList& rows) {
            return std::all_of(expected.begin(), expected.end(), [&](const QString& e) { return rows.count(e) == 1; });
        })) << chatRows(*p).join('\n').toStdString();
        backToChats(*p);
    }

    // 8. Every message was read by all of its chat: none left on the server. Each app, started
    // again, shows its chats from its cache.
    const QStringList operatorOptions{"--server", url, "--data", QString::fromStdString(server->data().string())};
    const auto leftOver = [&] {
        // A chat keeps the ids it listed; the message records themselves live under messages/.
        const QJsonObject messages =
            QJsonDocument::fromJson(quorrelctl(QStringList{"tree", "get", "messages"} + operatorOptions).toUtf8())
                .object();
        return messages.keys();
    };
    QStringList left;
    for (const QDeadlineTimer deadline(20000); !deadline.hasExpired(); QThread::msleep(200))
        if ((left = leftOver()).isEmpty())
            break;
    EXPECT_TRUE(left.isEmpty()) << "left on the server: " << left.join(' ').toStdString();

    // What each personal chat holds: the giver's hint (and voice message) and the receiver's answer.
    const auto personalRows = [&](const QString& giver) {
        const QString receiver = givesTo[giver];
        return QStringList{"QUORREL: Pista de " + giver + ": es algo rojo",
                           receiver + ": Gracias, " + receiver + " lo adivinará"};
    };
    const auto givenBy = [&](const QString& receiver) {
        for (const auto& [giver, recipient] : givesTo)
            if (recipient == receiver)
                return giver;
        return QString();
    };
    const auto showsOnce = [](const QStringList& wanted) {
        return [wanted](const QStringList& rows) {
            return std::all_of(wanted.begin(), wanted.end(), [&](const QString& e) { return rows.count(e) == 1; });
        };
    };
    for (Person* p : everyone) {
        backHome(*p);
        EXPECT_EQ(p->app->stop(), 0) << p->app->output().right(3000).toStdString();
        ASSERT_NO_FATAL_FAILURE(launch(*p));
        ASSERT_NO_FATAL_FAILURE(openGroup(*p, group));
        const std::array<std::pair<QString, QStringList>, 3> chats{{{"GlobalSlot", expected},
                                                                    {"InvisibleSlot", personalRows(p->name)},
                                                                    {"VisibleSlot", personalRows(givenBy(p->name))}}};
        for (const auto& [slot, rows] : chats) {
            ASSERT_NO_FATAL_FAILURE(openChat(*p, slot));
            EXPECT_TRUE(waitForChat(*p, showsOnce(rows)))
                << p->name.toStdString() << " after a restart, " << slot.toStdString() << ":\n"
                << chatRows(*p).join('\n').toStdString();
            if (withSound && slot != "GlobalSlot") {
                EXPECT_FALSE(voiceRow(*p).isEmpty())
                    << p->name.toStdString() << " lost a voice message in " << slot.toStdString();
            }
            shot(*p, "8-from-cache-" + slot.toLower().toStdString());
            backToChats(*p);
        }
    }

    // 9. Ana publishes; everyone sees the four pairs; she archives; the group moves to the archive.
    groupMenu(ana, "BtPublishRaffle");
    waitFor(ana, {"PanelConfirmation", "BtConfirm"});
    EXPECT_EQ(ana.app->text("TextAction"), "Publicar resultado del sorteo: " + group);
    click(ana, "BtConfirm");
    EXPECT_EQ(waitForNotice(ana, "Sorteo publicado"), QString("Sorteo publicado"));
    for (Person* p : everyone) {
        // A group screen opened before the publication keeps its menu: the others open the group again.
        if (p != &ana) {
            backHome(*p);
            ASSERT_NO_FATAL_FAILURE(openGroup(*p, group));
        }
        groupMenu(*p, "BtShowRaffleResult");
        ASSERT_TRUE(waitForItems(*p, "_gridPairings", [](const Rows& rows) { return rows.size() == 4; }))
            << p->name.toStdString();
        for (const QStringList& pair : items(*p, "_gridPairings"))
            EXPECT_EQ(givesTo[pair.value(0)], pair.value(1))
                << p->name.toStdString() << ": " << pair.join(" -> ").toStdString();
        shot(*p, "9-pairs");
        click(*p, "_btBackRaffleResult");
        waitFor(*p, {"PanelChats"}, {"_panelRaffleResult"});
    }
    groupMenu(ana, "BtStoreGroup");
    waitFor(ana, {"PanelConfirmation"});
    EXPECT_EQ(ana.app->text("TextAction"), "Archivar el grupo: " + group);
    click(ana, "BtConfirm");
    EXPECT_EQ(waitForNotice(ana, "Grupo " + group), "Grupo " + group + " archivado");
    for (Person* p : everyone) {
        // The others' lists follow the administrator's archiving by themselves: the group moves to
        // the archived list while they are on its pairs' screen, without opening it again.
        if (p != &ana)
            backHome(*p);
        waitFor(*p, {"PanelGroups"}, {"PanelChats"});
        EXPECT_TRUE(waitForItems(*p, "GridGroups", [&](const Rows&) { return rowNamed(*p, "GridGroups", group) < 0; }))
            << p->name.toStdString() << " still lists the archived group";
        menu(*p, "BtStoredGroups");
        waitFor(*p, {"PanelStoredGroups"});
        ASSERT_TRUE(waitForItems(*p, "GridStoredGroups", [&](const Rows&) {
            return rowNamed(*p, "GridStoredGroups", group) >= 0;
        })) << p->name.toStdString();
        clickRow(*p, "GridStoredGroups", rowNamed(*p, "GridStoredGroups", group));
        EXPECT_TRUE(waitForItems(*p, "_gridPairings", [](const Rows& rows) { return rows.size() == 4; }))
            << p->name.toStdString();
        shot(*p, "9-archived-pairs");
    }

    // 10. Next year's edition from the archived pairs: the same name and budget, new dates; the
    // others join with its code; its draw repeats none of last year's pairs.
    waitFor(ana, {"BtRepeatFromResult"});
    click(ana, "BtRepeatFromResult");
    waitFor(ana, {"PanelNewGroup", "TextNewGroupName"}, {"_panelRaffleResult"});
    QThread::msleep(500); // the editor slides in
    EXPECT_EQ(ana.app->text("HeaderLabel"), QString("Repetir el intercambio"));
    EXPECT_EQ(ana.app->text("TextNewGroupName"), group);
    EXPECT_EQ(ana.app->text("IFPresupuesto"), QString("20 €"));
    EXPECT_EQ(ana.app->text("IFDrawDate"), QString());
    ASSERT_NO_FATAL_FAILURE(pickDate(ana, "IFDrawDate", 19, 12));
    ASSERT_NO_FATAL_FAILURE(pickDate(ana, "IFGiftDate", 25, 12));
    shot(ana, "10-repeat-editor");
    click(ana, "BtNextStep1");
    waitFor(ana, {"PanelGroups"}, {"PanelNewGroup"});
    QString nextCode;
    for (const QDeadlineTimer deadline(15000); (nextCode.isEmpty() || nextCode == code) && !deadline.hasExpired();
         QThread::msleep(50))
        nextCode = ana.app->request({{"do", "clipboard"}}).value("text").toString();
    ASSERT_TRUE(nextCode.startsWith('-') && nextCode != code) << "the new code: " << nextCode.toStdString();
    for (Person* p : {&luis, &marta, &pablo}) {
        // Back from last year's pairs and the archived list, to the home view.
        click(*p, "_btBackRaffleResult");
        waitFor(*p, {"PanelStoredGroups"}, {"_panelRaffleResult"});
        click(*p, "BtBackStoredGroups");
        waitFor(*p, {"PanelGroups"}, {"PanelStoredGroups"});
        joinByCode(*p, nextCode);
        EXPECT_EQ(waitForNotice(*p, "Bienvenido"), "Bienvenido al grupo '" + group + "'");
    }
    ASSERT_NO_FATAL_FAILURE(openGroup(ana, group));
    waitFor(ana, {"TextPreviousEdition"});
    EXPECT_EQ(ana.app->text("TextPreviousEdition"), "Edición anterior: " + group);
    shot(ana, "10-previous-edition");
    groupMenu(ana, "BtRaffle");
    waitFor(ana, {"PanelConfirmation", "BtConfirm"});
    click(ana, "BtConfirm");
    EXPECT_EQ(waitForNotice(ana, "¡Sorteo"), QString("¡Sorteo completado!"));
    for (Person* p : everyone) {
        if (p != &ana) {
            ASSERT_NO_FATAL_FAILURE(openGroup(*p, group));
        }
        ASSERT_TRUE(waitForItems(*p, "InvisibleSlot", [](const Rows& rows) { return rows.size() == 1; }))
            << p->name.toStdString();
        groupMenu(*p, "BtRaffleResult");
        const QString recipient =
            waitForNotice(*p, "Tienes que regalar a ").mid(QString("Tienes que regalar a ").size());
        EXPECT_FALSE(recipient.isEmpty()) << p->name.toStdString();
        EXPECT_NE(recipient, givesTo[p->name]) << p->name.toStdString() << " gives to the same person again";
        EXPECT_NE(recipient, p->name);
        shot(*p, "10-second-draw");
    }

    // 11. Pablo signs out and has forgotten his password: the sign-in panel mails him a reset link,
    // he chooses a new password on its page, the old one no longer works and the new one brings
    // back his groups.
    if (pablo.app->visible().contains("PanelMenuGroup"))
        click(pablo, "BtMenuGroup");
    backHome(pablo);
    menu(pablo, "BtSignOut");
    waitFor(pablo, {"PanelTitle", "PanelLogin", "BtForgotPassword"}, {"PanelGroups"});
    click(pablo, "BtForgotPassword");
    waitFor(pablo, {"PanelPasswordReset", "IFEmailPasswordReset"});
    type(pablo, "IFEmailPasswordReset", pablo.email);
    shot(pablo, "11-forgotten-password");
    click(pablo, "BtSendPasswordReset");
    const Notice resetSent = noticeSinceTap(*pablo.app, "Si " + pablo.email);
    EXPECT_EQ(resetSent.kind, QString("success")) << resetSent.text.toStdString();
    waitFor(pablo, {"PanelLogin"}, {"PanelPasswordReset"});
    QString resetLink;
    for (const QDeadlineTimer deadline(15000); resetLink.isEmpty() && !deadline.hasExpired(); QThread::msleep(50))
        resetLink = mailLink(server->data() / "mail", "resetPassword", pablo.email.toStdString());
    ASSERT_FALSE(resetLink.isEmpty()) << "no reset mail for " << pablo.email.toStdString();
    ASSERT_EQ(httpGet(resetLink), 200);
    const QUrlQuery linkQuery(QUrl(resetLink).query());
    QUrlQuery form;
    form.addQueryItem("mode", "resetPassword");
    form.addQueryItem("oobCode", linkQuery.queryItemValue("oobCode"));
    form.addQueryItem("newPassword", "nueva-clave-de-pablo");
    form.addQueryItem("confirmPassword", "nueva-clave-de-pablo");
    const HttpAnswer changed = httpRequest("POST", url + "/__/auth/action", form.query(QUrl::FullyEncoded).toUtf8(),
                                           {{"Content-Type", "application/x-www-form-urlencoded"}});
    EXPECT_EQ(changed.status, 200);
    EXPECT_TRUE(QString::fromUtf8(changed.body).contains("¡Contraseña cambiada!")) << changed.body.toStdString();
    type(pablo, "EmailText", pablo.email);
    type(pablo, "PasswordText", "secreto-de-pablo");
    click(pablo, "BtLogin");
    EXPECT_EQ(waitForNotice(pablo, "El correo"), QString("El correo electrónico o la contraseña no son correctos."));
    type(pablo, "PasswordText", "nueva-clave-de-pablo");
    click(pablo, "BtLogin");
    waitFor(pablo, {"PanelGroups", "BtMenu"}, {"PanelLogin"});
    EXPECT_TRUE(waitForItems(pablo, "GridGroups", [&](const Rows&) {
        return rowNamed(pablo, "GridGroups", group) >= 0;
    })) << "Pablo's groups after the new password";
    shot(pablo, "11-new-password");

    for (Person* p : everyone)
        EXPECT_EQ(p->app->stop(), 0) << p->app->output().right(3000).toStdString();
    EXPECT_EQ(server->stop(), 0);
}

} // namespace
} // namespace quorrel::test

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
