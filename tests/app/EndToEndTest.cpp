// The app as a person uses it: a real window in a virtual display, its embedded server, the
// verification mail in the server's mail folder, and the protected credential store.
#include "AppProcess.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace quorrel::test {
namespace {

// The link of the newest verification mail in `mailFolder`, or empty.
QString verificationLink(const std::filesystem::path& mailFolder)
{
    std::string newest;
    auto newestTime = std::filesystem::file_time_type::min();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(mailFolder, ignored)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (entry.last_write_time() >= newestTime) {
            newest = text.str();
            newestTime = entry.last_write_time();
        }
    }
    // Quoted-printable: soft line breaks, and "=" written as "=3D".
    QString mail = QString::fromStdString(newest).remove(QRegularExpression("=\r?\n")).replace("=3D", "=");
    static const QRegularExpression link(R"(http://127\.0\.0\.1:\d+/__/auth/action\?[^\s"<>]+)");
    const auto match = link.match(mail);
    return match.hasMatch() ? match.captured(0).replace("&amp;", "&") : QString();
}

int httpGet(const QString& url)
{
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

std::filesystem::path screenshotFolder()
{
    const QString chosen = qEnvironmentVariable("QUORREL_SCREENSHOT_DIR");
    const std::filesystem::path folder(chosen.isEmpty() ? std::string(QUORREL_E2E_SCREENSHOT_DIR) : chosen.toStdString());
    std::filesystem::create_directories(folder);
    return folder;
}

class EndToEndTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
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
        ASSERT_TRUE(app.waitUntil({"PanelMessage", "BtLogin"}, {"BtRegister"})) << app.output().toStdString();
        EXPECT_EQ(app.text("TextMessage"),
                  QString("Usuario creado correctamente. Por favor, revisa tu bandeja de entrada y verifica tu email"));

        firstPort = app.serverPort();
        const QString link = verificationLink(app.dataFolder() / "server" / "mail");
        ASSERT_FALSE(link.isEmpty()) << "no verification mail";
        EXPECT_TRUE(link.contains(QString(":%1/").arg(app.serverPort()))) << link.toStdString();
        ASSERT_EQ(httpGet(link), 200);

        // The typed address and password stay for the sign-in after verification.
        EXPECT_EQ(app.text("EmailText"), email);
        click(app, "BtLogin");
        // The name entry lies over the sign-in panel and has no way back.
        ASSERT_TRUE(app.waitUntil({"PanelDisplayName", "InputFieldDisplayName"}, {"BtBackDisplayName", "PanelInfoDisplayName"}))
            << app.visible().join(' ').toStdString() << "\n" << app.output().toStdString();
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

} // namespace
} // namespace quorrel::test

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
