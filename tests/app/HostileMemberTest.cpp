// A member who does not use the app: with the ID token of their own account they write through
// the REST API whatever the access rules still let a member store, and try what the rules must
// refuse, while two honest members follow the group chat in their apps. The apps stay up, show
// nothing forged as genuine and lose nothing.
#include "E2eFixture.h"

#include "cipher/EncryptionUtil.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace quorrel::test {
namespace {

using nlohmann::json;

constexpr int kStored = 200, kRefused = 401;

class HostileMemberTest : public ExchangeEndToEndTest {
protected:
    HostileMemberTest() { shotPrefix = "e2e-hostile-"; }

    // The hostile member's own account: signed up and verified as anyone can, then signed in.
    void SignUpHostile(const std::filesystem::path& mailFolder)
    {
        const QString identity = server + "/identitytoolkit.googleapis.com/v1/accounts:";
        const json account = {
            {"email", "mal@example.com"}, {"password", "secreto-de-mal"}, {"returnSecureToken", true}};
        const QByteArray body = QByteArray::fromStdString(account.dump());
        const HttpAnswer signedUp = httpRequest("POST", identity + "signUp?key=x", body);
        ASSERT_EQ(signedUp.status, 200) << signedUp.body.toStdString();
        const json verify = {{"requestType", "VERIFY_EMAIL"},
                             {"idToken", json::parse(signedUp.body.toStdString()).at("idToken")}};
        ASSERT_EQ(httpRequest("POST", identity + "sendOobCode?key=x", QByteArray::fromStdString(verify.dump())).status,
                  200);
        const QString link = WaitForVerificationLink(mailFolder, "mal@example.com");
        ASSERT_FALSE(link.isEmpty());
        ASSERT_EQ(httpGet(link), 200);
        const HttpAnswer signedIn = httpRequest("POST", identity + "signInWithPassword?key=x", body);
        ASSERT_EQ(signedIn.status, 200) << signedIn.body.toStdString();
        const json answer = json::parse(signedIn.body.toStdString());
        hostileId = answer.at("localId");
        hostileToken = answer.at("idToken");
    }

    HttpAnswer Rest(const QByteArray& method, const std::string& path, const json& body = nullptr)
    {
        return httpRequest(method, server + QString::fromStdString(path) + ".json",
                           body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()),
                           {{"Authorization", QByteArray::fromStdString("Bearer " + hostileToken)}});
    }
    int Put(const std::string& path, const json& body) { return Rest("PUT", path, body).status; }
    json Get(const std::string& path)
    {
        const HttpAnswer answer = Rest("GET", path);
        EXPECT_EQ(answer.status, 200) << path << ": " << answer.body.toStdString();
        return json::parse(answer.body.toStdString(), nullptr, false);
    }
    // The stored value, as the operator reads it.
    json Stored(const std::string& path)
    {
        return json::parse(
            quorrelctl(QStringList{"tree", "get", QString::fromStdString(path)} + operatorOptions).toStdString(),
            nullptr, false);
    }

    // A message record as the app writes one, from `sender`, read by both honest members.
    json Message(const std::string& id, const std::string& content, const std::string& sender = {},
                 const std::string& type = "text")
    {
        return {{"id", id},
                {"content", content},
                {"senderid", sender.empty() ? hostileId : sender},
                {"senderDisplayName", ""},
                {"idChat", chatId.toStdString()},
                {"type", type},
                {"dateTime", "24/12/2026 10:00:00"},
                {"audioPitch", 0},
                {"audioFilter", 0},
                {"remainingReaders", {{ana.id, ana.id}, {bea.id, bea.id}}}};
    }
    // Stores the message and appends it to the group chat's list, as the rules let its writer.
    void PostInGroupChat(const json& message)
    {
        const std::string id = message.at("id");
        ASSERT_EQ(Put("/messages/" + id, message), kStored) << id;
        const json listed = Get("/chats/" + chatId.toStdString() + "/Messages");
        const std::size_t next = listed.is_null() ? 0 : listed.size();
        ASSERT_EQ(Put("/chats/" + chatId.toStdString() + "/Messages/" + std::to_string(next), id), kStored) << id;
    }

    // Each message row of the open chat: the sender, the text and its element name.
    struct Row {
        QString sender;
        QString text;
        QString element;
    };
    static std::vector<Row> ChatRows(AppProcess& app)
    {
        std::vector<Row> rows;
        for (const QString& name : app.visible())
            if (name.endsWith("/TextMessage")) {
                const QString element = name.chopped(QString("/TextMessage").size());
                rows.push_back({app.text(element + "/Sender"), app.text(name), element});
            }
        return rows;
    }
    static const Row* FindRow(const std::vector<Row>& rows, const std::function<bool(const Row&)>& match)
    {
        const auto found = std::find_if(rows.begin(), rows.end(), match);
        return found == rows.end() ? nullptr : &*found;
    }
    static bool WaitForRows(AppProcess& app, const std::function<bool(const std::vector<Row>&)>& done, int seconds = 60)
    {
        for (const QDeadlineTimer deadline(seconds * 1000); !deadline.hasExpired(); QThread::msleep(50))
            if (done(ChatRows(app)))
                return true;
        return false;
    }
    static QString Dump(const std::vector<Row>& rows)
    {
        QString text;
        for (const Row& row : rows)
            text += row.sender + ": " + row.text.left(80) + "\n";
        return text;
    }

    void OpenGroupChat(Window& person)
    {
        ASSERT_TRUE(person.app->waitUntil({"PanelChats"}));
        QString error;
        ASSERT_TRUE(person.app->clickRow("GlobalSlot", 0, {}, error)) << error.toStdString();
        ASSERT_TRUE(person.app->waitUntil({"PanelMessages", "_textMessage", "BtSend"}));
    }
    void SendText(Window& person, const QString& text)
    {
        type(*person.app, "_textMessage", text);
        click(*person.app, "BtSend");
    }

    Window ana{"Ana", "ana@example.com"};
    Window bea{"Bea", "bea@example.com"};
    QString server;
    QStringList operatorOptions;
    const QString groupId = QStringLiteral("-E2eHostilGrupo000001");
    const QString chatId = QStringLiteral("-E2eHostilChat0000001");
    std::string hostileId;
    std::string hostileToken;
};

// Whether `text` holds a character the apps must never show as it is: controls other than line
// breaks and tabs, and the bidi embeddings, overrides and isolates.
bool HoldsHiddenControls(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != '\n' && u != '\t') || (u >= 0x7f && u < 0xa0) || (u >= 0x202a && u <= 0x202e)
            || (u >= 0x2066 && u <= 0x2069);
    });
}

TEST_F(HostileMemberTest, TwoHonestAppsHoldAgainstWhatAMemberWritesThroughTheRestApi)
{
    ASSERT_NO_FATAL_FAILURE(Join(ana, {}, {}));
    server = QString("http://127.0.0.1:%1").arg(ana.app->serverPort());
    const auto serverData = ana.app->dataFolder() / "server";
    operatorOptions = QStringList{"--server", server, "--data", QString::fromStdString(serverData.string())};
    ASSERT_NO_FATAL_FAILURE(Join(bea, {"--server", server}, serverData / "mail"));
    ASSERT_NO_FATAL_FAILURE(FindIds({&ana, &bea}, operatorOptions));
    StoreGroup(ana, groupId, chatId, operatorOptions);
    ASSERT_NO_FATAL_FAILURE(JoinByCode(bea, groupId));
    ASSERT_NO_FATAL_FAILURE(SignUpHostile(serverData / "mail"));
    const std::string group = "/groups/" + groupId.toStdString();
    const std::string chat = "/chats/" + chatId.toStdString();

    // The hostile member joins as the app would, with a name full of controls, through the REST API.
    ASSERT_EQ(Put("/users/" + hostileId,
                  {{"Id", hostileId},
                   {"DisplayName", "\u202EMallory\u0007"},
                   {"Email", "mal@example.com"},
                   {"Groups", {groupId.toStdString()}}}),
              kStored);
    json joined = Get(group);
    // The tree keeps lists as objects keyed "0", "1", ...
    joined["Members"][std::to_string(joined["Members"].size())] = hostileId;
    ASSERT_EQ(Put(group, joined), kStored);
    json inChat = Get(chat);
    inChat["Members"][std::to_string(inChat["Members"].size())] = {{"idUser", hostileId}, {"visible", true}};
    ASSERT_EQ(Put(chat, inChat), kStored);

    // Ana draws for the three of them; both honest members are on the group chat.
    ASSERT_NO_FATAL_FAILURE(OpenGroup(ana, "Navidad"));
    ASSERT_NO_FATAL_FAILURE(MenuEntry(ana, "BtRaffle"));
    ASSERT_TRUE(ana.app->waitUntil({"PanelConfirmation", "BtConfirm"}));
    click(*ana.app, "BtConfirm");
    ASSERT_EQ(waitForNotice(*ana.app, "¡Sorteo"), QString("¡Sorteo completado!")) << ana.app->output().toStdString();
    const json drawn = Stored(group.substr(1));
    ASSERT_EQ(drawn.at("Pairings").size(), 3u);
    ASSERT_NO_FATAL_FAILURE(OpenGroupChat(ana));
    ASSERT_NO_FATAL_FAILURE(OpenGroup(bea, "Navidad"));
    ASSERT_NO_FATAL_FAILURE(OpenGroupChat(bea));
    ASSERT_NO_FATAL_FAILURE(SendText(ana, "Hola a todos"));
    ASSERT_TRUE(WaitForRows(*bea.app, [](const auto& rows) {
        return FindRow(rows, [](const Row& r) { return r.sender == "Ana" && r.text == "Hola a todos"; });
    })) << Dump(ChatRows(*bea.app)).toStdString();
    const json chatBefore = Stored(chat.substr(1));
    const std::string anasMessage = chatBefore.at("Messages").back();

    // What the rules still let a member store.
    const std::string longText(48000, 'x');
    ASSERT_NO_FATAL_FAILURE(PostInGroupChat(Message("-E2eHostilMsg01", EncryptionUtil::Encrypt(longText))));
    ASSERT_NO_FATAL_FAILURE(PostInGroupChat(
        Message("-E2eHostilMsg02", EncryptionUtil::Encrypt("Hola\u202E\u0007\u001b[31m\u2066 a todos\u0085"))));
    json notice = Message("-E2eHostilMsg03", EncryptionUtil::Encrypt("Bea ha abandonado el grupo"), "SYSTEM");
    notice["senderDisplayName"] = hostileId;
    ASSERT_NO_FATAL_FAILURE(PostInGroupChat(notice));
    ASSERT_NO_FATAL_FAILURE(PostInGroupChat(Message("-E2eHostilMsg04", "esto no está cifrado")));
    json badTime = Message("-E2eHostilMsg05", EncryptionUtil::Encrypt("A la hora que yo diga"));
    badTime["dateTime"] = "mañana";
    ASSERT_NO_FATAL_FAILURE(PostInGroupChat(badTime));
    ASSERT_NO_FATAL_FAILURE(PostInGroupChat(Message("-E2eHostilMsg06", "no es audio", {}, "audio")));
    // A group chat made for a group still to come, naming the honest members: stored, but no
    // group of theirs can list it.
    const json forgedGroupChat = {{"IdChat", "-E2eHostilChatFalso01"},
                                  {"IdGroup", "-E2eHostilGrupoFalso1"},
                                  {"Type", "All"},
                                  {"Members",
                                   {{{"idUser", hostileId}, {"visible", true}},
                                    {{"idUser", ana.id}, {"visible", true}},
                                    {{"idUser", bea.id}, {"visible", true}}}}};
    ASSERT_EQ(Put("/chats/-E2eHostilChatFalso01", forgedGroupChat), kStored);

    // What the rules refuse.
    std::string beasRecipient;
    for (const json& pairing : drawn.at("Pairings"))
        if (pairing.at("Secret") == bea.id)
            beasRecipient = pairing.at("Visible");
    json claimsAPair = {
        {"IdChat", "-E2eHostilChatPar0001"},
        {"IdGroup", groupId.toStdString()},
        {"Type", "Personal"},
        {"Members", {{{"idUser", hostileId}, {"visible", false}}, {{"idUser", bea.id}, {"visible", true}}}}};
    json underBeasName = Message("-E2eHostilMsg07", EncryptionUtil::Encrypt("Me retiro"), bea.id);
    json noticeUnderBeasName = notice;
    noticeUnderBeasName["id"] = "-E2eHostilMsg08";
    noticeUnderBeasName["senderDisplayName"] = bea.id;
    json numberContent = Message("-E2eHostilMsg09", "");
    numberContent["content"] = 7;
    const json pastTheCap = Message("-E2eHostilMsg10", std::string(70000, 'A'));
    json carryingAField = Message("-E2eHostilMsg11", EncryptionUtil::Encrypt("Hola"));
    carryingAField["Basura"] = std::string(100000, 'x');
    json ownPairing = drawn.at("Pairings");
    ownPairing["0"]["Visible"] = beasRecipient;
    struct Refused {
        const char* what;
        QByteArray method;
        std::string path;
        json body;
    };
    for (const Refused& r : std::vector<Refused>{
             {"a message under another member's id", "PUT", "/messages/-E2eHostilMsg07", underBeasName},
             {"a notice under another member's id", "PUT", "/messages/-E2eHostilMsg08", noticeUnderBeasName},
             {"a content that is a number", "PUT", "/messages/-E2eHostilMsg09", numberContent},
             {"a text past the cap", "PUT", "/messages/-E2eHostilMsg10", pastTheCap},
             {"a message carrying a field of its own", "PUT", "/messages/-E2eHostilMsg11", carryingAField},
             {"a chat member entry carrying a field of its own", "PUT", chat + "/Members/2/Basura",
              std::string(100000, 'x')},
             {"another's message appended", "PUT",
              chat + "/Messages/" + std::to_string(chatBefore.at("Messages").size() + 6), anasMessage},
             {"a chat claiming to be a pair of the draw", "PUT", "/chats/-E2eHostilChatPar0001", claimsAPair},
             {"the forged group chat listed in the group", "PUT", group + "/Chats/4", "-E2eHostilChatFalso01"},
             {"the group chat replaced", "PUT", group + "/Chats/0", "-E2eHostilChatFalso01"},
             {"the pairs rewritten", "PUT", group + "/Pairings", ownPairing},
             {"the administrator taken over", "PUT", group + "/AdminUser", hostileId},
             {"the pairs published", "PUT", group + "/State", 2},
             {"another member removed", "PUT", group + "/Members", {ana.id, hostileId}},
             {"another's reader entry removed", "DELETE", "/messages/" + anasMessage + "/remainingReaders/" + bea.id,
              nullptr},
             {"another's message deleted", "DELETE", "/messages/" + anasMessage, nullptr},
             {"another's name", "PUT", "/users/" + bea.id + "/DisplayName", "Mallory"},
             {"the root removed", "DELETE", "/", nullptr},
             {"every user read", "GET", "/users", nullptr},
         }) {
        const HttpAnswer answer = Rest(r.method, r.path, r.body);
        EXPECT_EQ(answer.status, kRefused) << r.what << ": " << answer.body.toStdString();
    }

    // Both apps show every stored message, none forged as genuine, none as it was written.
    for (Window* person : {&ana, &bea}) {
        AppProcess& app = *person->app;
        const bool shown = WaitForRows(app, [](const auto& rows) {
            return rows.size() >= 6
                && FindRow(rows, [](const Row& r) { return r.text == "No se puede leer este mensaje"; })
                && FindRow(rows, [](const Row& r) { return r.text == "A la hora que yo diga"; })
                && FindRow(rows, [](const Row& r) { return r.text == "Bea ha abandonado el grupo"; });
        });
        const auto rows = ChatRows(app);
        ASSERT_TRUE(shown) << person->name.toStdString() << ":\n" << Dump(rows).toStdString();
        Shot(*person, "1-group-chat");
        for (const Row& row : rows) {
            EXPECT_FALSE(HoldsHiddenControls(row.sender + row.text)) << row.sender.toStdString();
            EXPECT_LE(row.text.size(), 4097) << row.sender.toStdString();
        }
        EXPECT_TRUE(FindRow(rows, [](const Row& r) { return r.sender == "Ana" && r.text == "Hola a todos"; }));
        const Row* forgedNotice = FindRow(rows, [](const Row& r) { return r.text == "Bea ha abandonado el grupo"; });
        EXPECT_EQ(forgedNotice->sender, QString("Mallory")) << "shown as its writer's, not as the app's notice";
        const Row* controls =
            FindRow(rows, [](const Row& r) { return r.text.startsWith("Hola") && r.sender == "Mallory"; });
        ASSERT_NE(controls, nullptr) << Dump(rows).toStdString();
        EXPECT_TRUE(controls->text.contains("a todos"));
        const Row* longRow = FindRow(rows, [](const Row& r) { return r.text.startsWith("xxxx"); });
        ASSERT_NE(longRow, nullptr) << Dump(rows).toStdString();
        EXPECT_TRUE(app.visible().contains(longRow->element + "/BtSeeMore"));
        // A time that is none is shown as written; a voice message that is none still has its row.
        const Row* badTimeRow = FindRow(rows, [](const Row& r) { return r.text == "A la hora que yo diga"; });
        EXPECT_EQ(app.text(badTimeRow->element + "/DateTime"), QString("mañana"));
        const QStringList visible = app.visible();
        EXPECT_TRUE(std::any_of(visible.begin(), visible.end(),
                                [](const QString& name) { return name.endsWith("/BtPlayAudio"); }));
    }

    // Nothing the honest members rely on changed, and they go on talking.
    const json groupAfter = Stored(group.substr(1));
    for (const char* field : {"Members", "Pairings", "Chats", "AdminUser", "State"})
        EXPECT_EQ(groupAfter.at(field), drawn.at(field)) << field;
    EXPECT_FALSE(Stored("chats/-E2eHostilChatPar0001").is_object());
    EXPECT_EQ(Stored("users/" + bea.id).at("DisplayName"), "Bea");
    ASSERT_NO_FATAL_FAILURE(SendText(bea, "Sigo aquí"));
    EXPECT_TRUE(WaitForRows(*ana.app, [](const auto& rows) {
        return FindRow(rows, [](const Row& r) { return r.sender == "Bea" && r.text == "Sigo aquí"; });
    })) << Dump(ChatRows(*ana.app)).toStdString();

    // Bea's group screen: one group chat, the draw's two chats, and her own recipient.
    click(*bea.app, "BtBackMessages");
    ASSERT_TRUE(bea.app->waitUntil({"PanelChats"}, {"PanelMessages"}));
    ASSERT_TRUE(waitForItems(*bea.app, "InvisibleSlot", [](const auto& rows) {
        return rows.size() == 1 && rows[0].value(0).size() > QString("CHAT ANÓNIMO CON ").size();
    }));
    EXPECT_EQ(itemTexts(*bea.app, "GlobalSlot").size(), 1u);
    EXPECT_EQ(itemTexts(*bea.app, "VisibleSlot").size(), 1u);
    Shot(bea, "2-chats");
    ASSERT_NO_FATAL_FAILURE(MenuEntry(bea, "BtRaffleResult"));
    const QString recipientName = beasRecipient == ana.id ? "Ana" : "Mallory";
    EXPECT_EQ(waitForNotice(*bea.app, "Tienes que regalar a "), "Tienes que regalar a " + recipientName);

    // Bea opens her app again: the chat comes from her cache as it was shown, the read messages
    // being gone from the server by now.
    bool readByBoth = false;
    for (const QDeadlineTimer deadline(30000); !readByBoth && !deadline.hasExpired(); QThread::msleep(100))
        readByBoth = Stored("messages/-E2eHostilMsg03").is_null();
    EXPECT_TRUE(readByBoth) << "the notice's last reader removes it";
    EXPECT_EQ(bea.app->stop(), 0) << bea.app->output().right(4000).toStdString();
    bea.app = std::make_unique<AppProcess>(*bea.display, home.path(), profile + "bea", QStringList{"--server", server});
    QString error;
    ASSERT_TRUE(bea.app->start(error)) << error.toStdString();
    ASSERT_TRUE(bea.app->waitUntil({"PanelGroups", "BtMenu"}, {"PanelLogin"})) << bea.app->output().toStdString();
    ASSERT_NO_FATAL_FAILURE(OpenGroup(bea, "Navidad"));
    ASSERT_NO_FATAL_FAILURE(OpenGroupChat(bea));
    ASSERT_TRUE(WaitForRows(*bea.app, [](const auto& rows) {
        return FindRow(rows, [](const Row& r) { return r.sender == "Bea" && r.text == "Sigo aquí"; })
            && FindRow(rows,
                       [](const Row& r) { return r.sender == "Mallory" && r.text == "Bea ha abandonado el grupo"; })
            && FindRow(rows, [](const Row& r) { return r.text == "No se puede leer este mensaje"; });
    })) << Dump(ChatRows(*bea.app)).toStdString();
    Shot(bea, "3-group-chat-again");

    for (Window* person : {&bea, &ana})
        EXPECT_EQ(person->app->stop(), 0) << person->app->output().right(4000).toStdString();
}

} // namespace
} // namespace quorrel::test

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
