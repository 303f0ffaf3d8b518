// The app as a person uses it: a real window in a virtual display, its embedded server, the
// verification mail in the server's mail folder, and the protected credential store.
#include "AppProcess.h"
#include "E2eSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace quorrel::test {
namespace {

class EndToEndTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(display.running()) << "Xvfb did not start";
        ASSERT_TRUE(home.isValid());
    }

    void click(AppProcess& app, const QString& name)
    {
        QString error;
        ASSERT_TRUE(app.click(name, error)) << name.toStdString() << ": " << error.toStdString();
    }
    void type(AppProcess& app, const QString& name, const QString& text)
    {
        QString error;
        ASSERT_TRUE(app.type(name, text, error)) << name.toStdString() << ": " << error.toStdString();
    }

    VirtualDisplay display;
    QTemporaryDir home;
    // A profile of its own keeps this test's credential entries apart from any other test's.
    const QString profile = QStringLiteral("e2e") + QUuid::createUuid().toString(QUuid::Id128).left(12);
};

TEST_F(EndToEndTest, RegisterVerifySignInNameAndHomeThenTheNextStartSignsInBySavedCredentials)
{
    const QString email = QStringLiteral("ana@example.com");
    const QString password = QStringLiteral("secreto-de-ana");
    int firstPort = 0;
    {
        AppProcess app(display, home.path(), profile);
        QString error;
        ASSERT_TRUE(app.start(error)) << error.toStdString();
        ASSERT_TRUE(app.waitUntil({"PanelLogin", "BtLogin"})) << app.output().toStdString();

        click(app, "BtLinkToRegister");
        ASSERT_TRUE(app.waitUntil({"BtRegister"}, {"BtLogin"}));
        type(app, "EmailText", email);
        type(app, "PasswordText", password);
        click(app, "BtRegister");
        const Notice created = noticeSinceTap(app, "Usuario creado");
        EXPECT_EQ(created.text,
                  QString("Usuario creado correctamente. Por favor, revisa tu bandeja de entrada y verifica tu email"));
        EXPECT_EQ(created.kind, QString("success"));
        ASSERT_TRUE(app.waitUntil({"BtLogin"}, {"BtRegister"})) << app.output().toStdString();

        firstPort = app.serverPort();
        const QString link = verificationLink(app.dataFolder() / "server" / "mail");
        ASSERT_FALSE(link.isEmpty()) << "no verification mail";
        EXPECT_TRUE(link.contains(QString(":%1/").arg(app.serverPort()))) << link.toStdString();
        ASSERT_EQ(httpGet(link), 200);

        // The typed address and password stay for the sign-in after verification.
        EXPECT_EQ(app.text("EmailText"), email);
        click(app, "BtLogin");
        // The name entry lies over the sign-in panel and has no way back.
        ASSERT_TRUE(
            app.waitUntil({"PanelDisplayName", "InputFieldDisplayName"}, {"BtBackDisplayName", "PanelInfoDisplayName"}))
            << app.visible().join(' ').toStdString() << "\n"
            << app.output().toStdString();
        ASSERT_TRUE(display.screenshot(screenshotFolder() / "e2e-display-name.png"));
        type(app, "InputFieldDisplayName", "Ana");
        click(app, "BtAddDisplayName");
        ASSERT_TRUE(app.waitUntil({"PanelGroups", "BtMenu"}, {"PanelDisplayName", "PanelLogin", "PanelTitle"}))
            << app.output().toStdString();

        const auto shot = screenshotFolder() / "e2e-home.png";
        ASSERT_TRUE(display.screenshot(shot));
        EXPECT_GT(std::filesystem::file_size(shot), 1000u);
        // Stopped from outside, it ends as if its window were closed.
        EXPECT_EQ(app.stop(), 0) << app.output().toStdString();
        EXPECT_FALSE(app.output().contains(password)) << "no output line holds the password";
        EXPECT_FALSE(app.output().contains("[debug]")) << "a normal run writes no debug lines";
    }

    // The same person opens the app again: the stored credentials sign in without the panel, and
    // the server comes back on the same port.
    // With the debug lines asked for, which tell how it signed in.
    AppProcess again(display, home.path(), profile, {"--log-level", "debug"});
    QString error;
    ASSERT_TRUE(again.start(error)) << error.toStdString();
    EXPECT_EQ(again.serverPort(), firstPort);
    ASSERT_TRUE(again.waitUntil({"PanelGroups", "BtMenu"}, {"PanelTitle", "PanelLogin", "PanelDisplayName"}))
        << again.output().toStdString();
    EXPECT_TRUE(again.output().contains("Tenemos guardados user && password")) << again.output().toStdString();
    click(again, "BtMenu");
    click(again, "BtProfile");
    ASSERT_TRUE(again.waitUntil({"PanelInfoDisplayName"}));
    EXPECT_EQ(again.text("TextDisplayName"), QString("Ana"));
    EXPECT_EQ(again.text("TextEmail"), email);
    EXPECT_TRUE(display.screenshot(screenshotFolder() / "e2e-profile.png"));
}

TEST_F(EndToEndTest, ASecondPersonsWindowJoinsTheFirstWindowsEmbeddedServer)
{
    AppProcess ana(display, home.path(), profile);
    // The port of the last run is taken by now: the server takes a free one and keeps that.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    std::filesystem::create_directories(ana.dataFolder() / "server");
    std::ofstream(ana.dataFolder() / "server" / "last-port") << squatter.serverPort() << '\n';

    QString error;
    ASSERT_TRUE(ana.start(error)) << error.toStdString();
    EXPECT_NE(ana.serverPort(), int(squatter.serverPort()));
    EXPECT_TRUE(ana.output().contains("of the last run is not usable")) << ana.output().toStdString();
    const QString server = QString("http://127.0.0.1:%1").arg(ana.serverPort());

    // Same computer, same user account: only the profile differs.
    AppProcess luis(display, home.path(), profile + "b", {"--server", server});
    ASSERT_TRUE(luis.start(error)) << error.toStdString();
    EXPECT_TRUE(luis.output().contains("Quorrel: using the server at " + server)) << luis.output().toStdString();
    EXPECT_FALSE(luis.output().contains("embedded server"));
    ASSERT_TRUE(luis.waitUntil({"PanelLogin", "BtLinkToRegister"})) << luis.output().toStdString();

    click(luis, "BtLinkToRegister");
    type(luis, "EmailText", "luis@example.com");
    type(luis, "PasswordText", "secreto-de-luis");
    click(luis, "BtRegister");
    ASSERT_TRUE(luis.waitUntil({"PanelMessage", "BtLogin"})) << luis.output().toStdString();
    EXPECT_FALSE(verificationLink(ana.dataFolder() / "server" / "mail").isEmpty()) << "the account is on Ana's server";
    EXPECT_FALSE(std::filesystem::exists(luis.dataFolder() / "server"));
    EXPECT_TRUE(ana.waitUntil({"PanelLogin"})) << "Ana's window is untouched";
}

// --- Three people run a whole exchange, each in a window of their own ---

class ExchangeEndToEndTest : public EndToEndTest {
protected:
    struct Window {
        QString name;
        QString email;
        std::unique_ptr<VirtualDisplay> display;
        std::unique_ptr<AppProcess> app;
        std::string id;
    };

    // Registers, verifies by the mail's link, signs in and enters the name: on the home view. The
    // apps log at debug level, as a developer runs them: what they log never holds them up.
    void Join(Window& person, const QStringList& arguments, const std::filesystem::path& mailFolder)
    {
        person.display = std::make_unique<VirtualDisplay>();
        ASSERT_TRUE(person.display->running());
        person.app = std::make_unique<AppProcess>(*person.display, home.path(), profile + person.name.toLower(),
                                                  arguments + QStringList{"--log-level", "debug"});
        AppProcess& app = *person.app;
        QString error;
        ASSERT_TRUE(app.start(error)) << error.toStdString();
        ASSERT_TRUE(app.waitUntil({"PanelLogin", "BtLinkToRegister"})) << app.output().toStdString();
        click(app, "BtLinkToRegister");
        type(app, "EmailText", person.email);
        type(app, "PasswordText", QStringLiteral("secreto-de-") + person.name.toLower());
        click(app, "BtRegister");
        ASSERT_TRUE(app.waitUntil({"BtLogin"}, {"BtRegister"})) << app.output().toStdString();
        const std::filesystem::path mails = mailFolder.empty() ? app.dataFolder() / "server" / "mail" : mailFolder;
        // The mail may be written a moment after the registration's notice.
        QString link;
        for (const QDeadlineTimer deadline(15000); link.isEmpty() && !deadline.hasExpired(); QThread::msleep(50))
            link = verificationLink(mails, person.email.toStdString());
        ASSERT_FALSE(link.isEmpty()) << "no verification mail for " << person.email.toStdString() << "\n"
                                     << app.output().right(4000).toStdString();
        ASSERT_EQ(httpGet(link), 200);
        click(app, "BtLogin");
        ASSERT_TRUE(app.waitUntil({"InputFieldDisplayName"})) << app.output().toStdString();
        type(app, "InputFieldDisplayName", person.name);
        click(app, "BtAddDisplayName");
        ASSERT_TRUE(app.waitUntil({"PanelGroups", "BtMenu"}, {"PanelDisplayName", "PanelLogin"}))
            << app.output().toStdString();
        // On a first run the help tour opens a second later, over the list: closed here.
        ASSERT_TRUE(pageShownSinceTap(app, "PanelHelp")) << "the first run's help tour";
        click(app, "BtBackHelp");
        ASSERT_TRUE(app.waitUntil({"PanelGroups"}, {"PanelHelp"}));
    }

    void Shot(Window& person, const char* step)
    {
        EXPECT_TRUE(person.display->screenshot(
            screenshotFolder()
            / ("e2e-exchange-" + std::string(step) + "-" + person.name.toLower().toStdString() + ".png")));
    }

    // Opens the group named `groupName` from the home view's list.
    void OpenGroup(Window& person, const QString& groupName)
    {
        AppProcess& app = *person.app;
        ASSERT_TRUE(waitForItems(app, "GridGroups", [&](const auto& rows) {
            return std::any_of(rows.begin(), rows.end(),
                               [&](const QStringList& row) { return row.value(0) == groupName; });
        })) << groupName.toStdString();
        const auto rows = itemTexts(app, "GridGroups");
        const int row =
            int(std::find_if(rows.begin(), rows.end(), [&](const QStringList& r) { return r.value(0) == groupName; })
                - rows.begin());
        QString error;
        ASSERT_TRUE(app.clickRow("GridGroups", row, {}, error)) << error.toStdString();
        ASSERT_TRUE(app.waitUntil({"PanelChats", "BtMenuGroup"}, {"PanelGroups"}))
            << app.visible().join(' ').toStdString() << "\n"
            << app.output().right(3000).toStdString();
        ASSERT_TRUE(waitForItems(app, "GlobalSlot", [](const auto& rows) { return rows.size() == 1; }));
    }

    void MenuEntry(Window& person, const QString& entry)
    {
        ASSERT_TRUE(person.app->waitUntil({"BtMenuGroup"})) << person.app->visible().join(' ').toStdString();
        // An entry that opens a panel over the group screen leaves the menu open beneath it.
        if (!person.app->visible().contains("PanelMenuGroup")) {
            QString error;
            ASSERT_TRUE(person.app->click("BtMenuGroup", error)) << error.toStdString() << "\n"
                                                                 << person.app->visible().join(' ').toStdString();
        }
        ASSERT_TRUE(person.app->waitUntil({"PanelMenuGroup", entry}))
            << entry.toStdString() << ": " << person.app->visible().join(' ').toStdString();
        click(*person.app, entry);
    }
};

TEST_F(ExchangeEndToEndTest, ThreePeopleShareACodeJoinDrawReadTheirRecipientPublishAndArchive)
{
    Window ana{"Ana", "ana@example.com"};
    Window bea{"Bea", "bea@example.com"};
    Window carla{"Carla", "carla@example.com"};
    ASSERT_NO_FATAL_FAILURE(Join(ana, {}, {}));
    const QString server = QString("http://127.0.0.1:%1").arg(ana.app->serverPort());
    const auto serverData = ana.app->dataFolder() / "server";
    ASSERT_NO_FATAL_FAILURE(Join(bea, {"--server", server}, serverData / "mail"));
    ASSERT_NO_FATAL_FAILURE(Join(carla, {"--server", server}, serverData / "mail"));
    Shot(ana, "1-home");

    // Until the group editor writes it, the group is written as the app writes one: the records'
    // stored form, its group chat, and the group in Ana's record.
    const QStringList operatorOptions{"--server", server, "--data", QString::fromStdString(serverData.string())};
    const QJsonObject users =
        QJsonDocument::fromJson(quorrelctl(QStringList{"tree", "get", "users"} + operatorOptions).toUtf8()).object();
    for (Window* person : {&ana, &bea, &carla})
        for (auto it = users.begin(); it != users.end(); ++it)
            if (it.value().toObject().value("Email").toString() == person->email)
                person->id = it.key().toStdString();
    ASSERT_FALSE(ana.id.empty());
    ASSERT_FALSE(bea.id.empty());
    ASSERT_FALSE(carla.id.empty());
    const QString groupId = QStringLiteral("-E2eNavidadGrupo00001");
    const QString chatId = QStringLiteral("-E2eNavidadChat000001");
    const QString anaId = QString::fromStdString(ana.id);
    const QByteArray chat =
        QStringLiteral(R"({"IdChat":"%1","IdGroup":"%2","Type":"All","Members":[{"idUser":"%3","visible":true}]})")
            .arg(chatId, groupId, anaId)
            .toUtf8();
    const QByteArray group =
        QStringLiteral(R"({"IdGroup":"%1","GroupName":"Navidad","Members":["%2"],"Chats":["%3"],"AdminUser":"%2",)"
                       R"("State":0,"DrawDate":"20/12/2026","GiftDate":"24/12/2026","Presupuesto":"25 €"})")
            .arg(groupId, anaId, chatId)
            .toUtf8();
    quorrelctl(QStringList{"tree", "set", "chats/" + chatId, quorrelctl({"records", "normalize", "chat"}, chat)}
               + operatorOptions);
    quorrelctl(QStringList{"tree", "set", "groups/" + groupId, quorrelctl({"records", "normalize", "group"}, group)}
               + operatorOptions);
    QJsonObject anaRecord = users.value(anaId).toObject();
    QJsonArray groups = anaRecord.value("Groups").toArray();
    groups.append(groupId);
    anaRecord.insert("Groups", groups);
    const QString anaJson =
        quorrelctl({"records", "normalize", "user"}, QJsonDocument(anaRecord).toJson(QJsonDocument::Compact));
    quorrelctl(QStringList{"tree", "set", "users/" + anaId, anaJson} + operatorOptions);

    // Ana shares the code: exactly the group's id on her clipboard.
    ASSERT_NO_FATAL_FAILURE(OpenGroup(ana, "Navidad"));
    Shot(ana, "2-group");
    ASSERT_NO_FATAL_FAILURE(MenuEntry(ana, "BtShareLink"));
    EXPECT_EQ(waitForNotice(*ana.app, "Código"), QString("Código del grupo copiado en el portapapeles"));
    const QString code = ana.app->request({{"do", "clipboard"}}).value("text").toString();
    EXPECT_EQ(code, groupId);

    // Bea and Carla join by typing it into the join panel.
    for (Window* person : {&bea, &carla}) {
        click(*person->app, "BtMenu");
        ASSERT_TRUE(person->app->waitUntil({"BtJoinGroup"}));
        click(*person->app, "BtJoinGroup");
        ASSERT_TRUE(person->app->waitUntil({"PanelJoinGroup", "IFCodeJoinGroup"}));
        type(*person->app, "IFCodeJoinGroup", code);
        Shot(*person, "3-join");
        click(*person->app, "BtRealJoinGroup");
        EXPECT_EQ(waitForNotice(*person->app, "Bienvenido"), QString("Bienvenido al grupo 'Navidad'"));
        EXPECT_TRUE(waitForItems(*person->app, "GridGroups", [](const auto& rows) {
            return rows.size() == 1 && rows[0] == QStringList{"Navidad", "20/12/2026"};
        }));
    }

    // Ana sees who takes part, in the order they joined.
    ASSERT_NO_FATAL_FAILURE(MenuEntry(ana, "BtShowPlayers"));
    ASSERT_TRUE(ana.app->waitUntil({"PanelPlayers"}));
    EXPECT_EQ(itemTexts(*ana.app, "GridPlayers"),
              (std::vector<QStringList>{{"Ana", ana.email}, {"Bea", bea.email}, {"Carla", carla.email}}));
    EXPECT_EQ(ana.app->text("PlayerTitle"), QString("Navidad - Participantes"));
    Shot(ana, "4-participants");
    click(*ana.app, "BtBackPlayers");
    ASSERT_TRUE(ana.app->waitUntil({"PanelChats"}, {"PanelPlayers"}));

    // The draw: three personal chats, and the group closes on every screen showing it.
    ASSERT_NO_FATAL_FAILURE(MenuEntry(ana, "BtRaffle"));
    ASSERT_TRUE(ana.app->waitUntil({"PanelConfirmation", "BtConfirm"}));
    click(*ana.app, "BtConfirm");
    EXPECT_EQ(waitForNotice(*ana.app, "¡Sorteo"), QString("¡Sorteo completado!")) << ana.app->output().toStdString();
    std::map<QString, QString> givesTo;
    for (Window* person : {&ana, &bea, &carla}) {
        if (person != &ana) {
            ASSERT_NO_FATAL_FAILURE(OpenGroup(*person, "Navidad"));
        }
        ASSERT_TRUE(waitForItems(*person->app, "InvisibleSlot", [](const auto& rows) {
            return rows.size() == 1 && rows[0].value(0).size() > QString("CHAT ANÓNIMO CON ").size();
        })) << person->name.toStdString();
        // A chat row lists its title first, then its unread count.
        EXPECT_EQ(itemTexts(*person->app, "VisibleSlot").at(0).value(0), "CHAT CON TU VELMORA");
        Shot(*person, "5-drawn");
        ASSERT_NO_FATAL_FAILURE(MenuEntry(*person, "BtRaffleResult"));
        const QString notice = waitForNotice(*person->app, "Tienes que regalar a ");
        const QString recipient = notice.mid(QString("Tienes que regalar a ").size());
        EXPECT_EQ(itemTexts(*person->app, "InvisibleSlot")[0][0], "CHAT ANÓNIMO CON " + recipient);
        EXPECT_NE(recipient, person->name);
        givesTo[person->name] = recipient;
    }
    std::set<QString> recipients;
    for (const auto& [giver, recipient] : givesTo)
        recipients.insert(recipient);
    EXPECT_EQ(recipients, (std::set<QString>{"Ana", "Bea", "Carla"})) << "everyone receives once";

    // Publishing, then every pair for all to see, as each read their own.
    ASSERT_NO_FATAL_FAILURE(MenuEntry(ana, "BtPublishRaffle"));
    ASSERT_TRUE(ana.app->waitUntil({"PanelConfirmation", "BtConfirm"}));
    EXPECT_EQ(ana.app->text("TextAction"), QString("Publicar resultado del sorteo: Navidad"));
    click(*ana.app, "BtConfirm");
    EXPECT_EQ(waitForNotice(*ana.app, "Sorteo publicado"), QString("Sorteo publicado"));
    ASSERT_NO_FATAL_FAILURE(MenuEntry(ana, "BtShowRaffleResult"));
    ASSERT_TRUE(waitForItems(*ana.app, "_gridPairings", [](const auto& rows) {
        return rows.size() == 3
            && std::all_of(rows.begin(), rows.end(), [](const QStringList& r) { return !r.value(1).isEmpty(); });
    }));
    for (const QStringList& pair : itemTexts(*ana.app, "_gridPairings"))
        EXPECT_EQ(givesTo[pair[0]], pair[1]) << pair.join(" -> ").toStdString();
    Shot(ana, "6-pairs");
    click(*ana.app, "_btBackRaffleResult");
    ASSERT_TRUE(ana.app->waitUntil({"PanelChats"}, {"_panelRaffleResult"}));

    // Archiving: back home, the group now in the archived list, where it opens its pairs.
    ASSERT_NO_FATAL_FAILURE(MenuEntry(ana, "BtStoreGroup"));
    ASSERT_TRUE(ana.app->waitUntil({"PanelConfirmation"}));
    EXPECT_EQ(ana.app->text("TextAction"), QString("Archivar el grupo: Navidad"));
    click(*ana.app, "BtConfirm");
    EXPECT_EQ(waitForNotice(*ana.app, "Grupo Navidad"), QString("Grupo Navidad archivado"));
    ASSERT_TRUE(ana.app->waitUntil({"PanelGroups"}, {"PanelChats"}));
    click(*ana.app, "BtMenu");
    ASSERT_TRUE(ana.app->waitUntil({"BtStoredGroups"}));
    click(*ana.app, "BtStoredGroups");
    ASSERT_TRUE(ana.app->waitUntil({"PanelStoredGroups"}));
    EXPECT_TRUE(waitForItems(*ana.app, "GridStoredGroups",
                             [](const auto& rows) { return rows.size() == 1 && rows[0].value(0) == "Navidad"; }));
    Shot(ana, "7-archived");
    QString error;
    EXPECT_TRUE(ana.app->clickRow("GridStoredGroups", 0, {}, error)) << error.toStdString();
    EXPECT_TRUE(waitForItems(*ana.app, "_gridPairings", [](const auto& rows) { return rows.size() == 3; }));
    Shot(ana, "8-archived-pairs");

    for (Window* person : {&carla, &bea, &ana})
        EXPECT_EQ(person->app->stop(), 0) << person->app->output().toStdString();
}

} // namespace
} // namespace quorrel::test

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
