// The app as a person uses it: a real window in a virtual display, its embedded server, the
// verification mail in the server's mail folder, and the protected credential store.
#include "E2eFixture.h"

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

    const QStringList operatorOptions{"--server", server, "--data", QString::fromStdString(serverData.string())};
    ASSERT_NO_FATAL_FAILURE(FindIds({&ana, &bea, &carla}, operatorOptions));
    const QString groupId = QStringLiteral("-E2eNavidadGrupo00001");
    StoreGroup(ana, groupId, QStringLiteral("-E2eNavidadChat000001"), operatorOptions);

    // Ana shares the code: exactly the group's id on her clipboard.
    ASSERT_NO_FATAL_FAILURE(OpenGroup(ana, "Navidad"));
    Shot(ana, "2-group");
    ASSERT_NO_FATAL_FAILURE(MenuEntry(ana, "BtShareLink"));
    EXPECT_EQ(waitForNotice(*ana.app, "Código"), QString("Código del grupo copiado en el portapapeles"));
    const QString code = ana.app->request({{"do", "clipboard"}}).value("text").toString();
    EXPECT_EQ(code, groupId);

    // Bea and Carla join by typing it into the join panel.
    for (Window* person : {&bea, &carla}) {
        ASSERT_NO_FATAL_FAILURE(JoinByCode(*person, code));
        EXPECT_TRUE(waitForItems(*person->app, "GridGroups", [](const auto& rows) {
            return rows.size() == 1 && rows[0].mid(0, 2) == QStringList{"Navidad", "20/12/2026"};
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
