#pragma once
// The end-to-end tests' fixtures: people in windows of their own, each app a real process on a
// virtual display, who register through the forms, open groups and use the group menu.
#include "AppProcess.h"
#include "E2eSupport.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace quorrel::test {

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

class ExchangeEndToEndTest : public EndToEndTest {
protected:
    struct Window {
        QString name;
        QString email;
        std::unique_ptr<VirtualDisplay> display;
        std::unique_ptr<AppProcess> app;
        std::string id;
    };

    // Screenshots are named by this, the step and the person.
    std::string shotPrefix = "e2e-exchange-";

    // The mail may be written a moment after the registration's answer.
    static QString WaitForVerificationLink(const std::filesystem::path& mails, const std::string& address)
    {
        QString link;
        for (const QDeadlineTimer deadline(15000); link.isEmpty() && !deadline.hasExpired(); QThread::msleep(50))
            link = verificationLink(mails, address);
        return link;
    }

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
        const QString link = WaitForVerificationLink(mails, person.email.toStdString());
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
            / (shotPrefix + std::string(step) + "-" + person.name.toLower().toStdString() + ".png")));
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

    // Each person's account id, found by their address among the stored users.
    static void FindIds(std::initializer_list<Window*> people, const QStringList& operatorOptions)
    {
        const QJsonObject users =
            QJsonDocument::fromJson(quorrelctl(QStringList{"tree", "get", "users"} + operatorOptions).toUtf8())
                .object();
        for (Window* person : people) {
            for (auto it = users.begin(); it != users.end(); ++it)
                if (it.value().toObject().value("Email").toString() == person->email)
                    person->id = it.key().toStdString();
            ASSERT_FALSE(person->id.empty()) << person->name.toStdString();
        }
    }

    // Until the group editor writes it, the group "Navidad" of `admin` is written by the operator
    // as the app writes one: the records' stored form, its group chat, and the group in the
    // administrator's record.
    static void StoreGroup(const Window& admin, const QString& groupId, const QString& chatId,
                           const QStringList& operatorOptions)
    {
        const QString adminId = QString::fromStdString(admin.id);
        const QByteArray chat =
            QStringLiteral(R"({"IdChat":"%1","IdGroup":"%2","Type":"All","Members":[{"idUser":"%3","visible":true}]})")
                .arg(chatId, groupId, adminId)
                .toUtf8();
        const QByteArray group =
            QStringLiteral(R"({"IdGroup":"%1","GroupName":"Navidad","Members":["%2"],"Chats":["%3"],"AdminUser":"%2",)"
                           R"("State":0,"DrawDate":"20/12/2026","GiftDate":"24/12/2026","Presupuesto":"25 €"})")
                .arg(groupId, adminId, chatId)
                .toUtf8();
        quorrelctl(QStringList{"tree", "set", "chats/" + chatId, quorrelctl({"records", "normalize", "chat"}, chat)}
                   + operatorOptions);
        quorrelctl(QStringList{"tree", "set", "groups/" + groupId, quorrelctl({"records", "normalize", "group"}, group)}
                   + operatorOptions);
        QJsonObject record = QJsonDocument::fromJson(
                                 quorrelctl(QStringList{"tree", "get", "users/" + adminId} + operatorOptions).toUtf8())
                                 .object();
        QJsonArray groups = record.value("Groups").toArray();
        groups.append(groupId);
        record.insert("Groups", groups);
        const QString json =
            quorrelctl({"records", "normalize", "user"}, QJsonDocument(record).toJson(QJsonDocument::Compact));
        quorrelctl(QStringList{"tree", "set", "users/" + adminId, json} + operatorOptions);
    }

    // Joins the group "Navidad" by typing its code into the join panel.
    void JoinByCode(Window& person, const QString& code)
    {
        click(*person.app, "BtMenu");
        ASSERT_TRUE(person.app->waitUntil({"BtJoinGroup"}));
        click(*person.app, "BtJoinGroup");
        ASSERT_TRUE(person.app->waitUntil({"PanelJoinGroup", "IFCodeJoinGroup"}));
        type(*person.app, "IFCodeJoinGroup", code);
        Shot(person, "3-join");
        click(*person.app, "BtRealJoinGroup");
        EXPECT_EQ(waitForNotice(*person.app, "Bienvenido"), QString("Bienvenido al grupo 'Navidad'"));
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

} // namespace quorrel::test
