// Writes, reads and queries against a real server, as the backend uses them.

#include "TreeClientFixture.h"

using nlohmann::json;
using namespace quorrel::tree;
using namespace quorrel::tree::testing;

namespace {

// Gives each test one client that is already signed in; a test about refusals signs it out itself.
class OperationsTest : public TreeClientTest {
protected:
    void SetUp() override { client = signedInClient(); }
    std::unique_ptr<Database> client;
};

} // namespace

TEST_F(OperationsTest, SetGetUpdateRemove)
{
    // push() needs no await: the new key and path can be read before anything is written.
    const Reference group = client->root().child("groups").push();
    EXPECT_EQ(group.key().size(), 20);
    EXPECT_EQ(group.path(), "/groups/" + group.key());

    const QString record = QStringLiteral(R"({"IdGroup":"g","Name":"Navidad","Members":["u1","u2"],"State":0})");
    ASSERT_TRUE(succeeded(await(group.setJson(record))));
    // Keys come back sorted, so Members precedes Name although it was sent after it. The
    // comparison is on exact text and depends on this.
    EXPECT_EQ(await(group.getJson()).value(),
              QStringLiteral(R"({"IdGroup":"g","Members":["u1","u2"],"Name":"Navidad","State":0})"));

    ASSERT_TRUE(succeeded(await(group.child("State").setValue(2))));
    // An update key may be a path. "Members/2" adds a third element and leaves u1, u2 and the
    // State set just before untouched, where a plain Members key would replace the list.
    ASSERT_TRUE(succeeded(await(group.update({{"Name", "Reyes"}, {"Members/2", "u3"}}))));
    const auto value = await(group.getValue());
    // Two levels are checked: whether the request succeeded, and whether there is a value at the
    // location.
    ASSERT_TRUE(value.ok() && value.value());
    EXPECT_EQ(*value.value(), json::parse(R"({"IdGroup":"g","Members":["u1","u2","u3"],"Name":"Reyes","State":2})"));
    EXPECT_EQ(await(group.child("State").getValue()).value(), json(2));

    ASSERT_TRUE(succeeded(await(group.remove())));
    // Reading a removed location succeeds with no value, and so does reading a child below it.
    EXPECT_EQ(await(group.getJson()).value(), std::nullopt);
    EXPECT_EQ(await(group.child("Name").getValue()).value(), std::nullopt);
}

TEST_F(OperationsTest, CallerErrorsFailWithoutSending)
{
    // Each layer of input has its own case: text that isn't JSON, a dot in the path, and a # in an
    // update key. They all end in the same error code.
    EXPECT_EQ(await(client->reference("users/u1").setJson("{not json")).error().code, "invalid_argument");
    EXPECT_EQ(await(client->reference("users/a.b").setValue(1)).error().code, "invalid_argument");
    EXPECT_EQ(await(client->reference("users").update({{"x#", 1}})).error().code, "invalid_argument");
    // A bad path can also be detected on the reference itself, without trying a request.
    EXPECT_FALSE(client->reference("users/$x").isValid());
}

TEST_F(OperationsTest, RefusedRequestsCarryTheServersStatus)
{
    // Signed out, the default rules refuse everything.
    client->setIdToken(QString());
    const auto write = await(client->reference("users/x").setValue("y"));
    ASSERT_FALSE(write.ok());
    EXPECT_EQ(write.error().code, "permission_denied");
    // The code is the lower-case form for comparing, while the text begins with the status in
    // capitals.
    EXPECT_TRUE(write.error().text().startsWith("PERMISSION_DENIED"));
    EXPECT_EQ(await(client->reference("users/x").getValue()).error().code, "permission_denied");
}

TEST_F(OperationsTest, QueryByChildValue)
{
    const Reference users = client->root().child("users");
    // u1 and u3 share a phone number, so the query on it below has to return two records, while
    // the one on Id returns a single one.
    ASSERT_TRUE(succeeded(await(users.child("u1").setJson(R"({"Id":"u1","DisplayName":"Ana","PhoneNumber":"600"})"))));
    ASSERT_TRUE(succeeded(await(users.child("u2").setJson(R"({"Id":"u2","DisplayName":"Beto","PhoneNumber":"700"})"))));
    ASSERT_TRUE(succeeded(await(users.child("u3").setJson(R"({"Id":"u3","DisplayName":"Caro","PhoneNumber":"600"})"))));

    const auto byId = await(users.orderByChild("Id").equalTo("u2").get());
    ASSERT_TRUE(byId.ok()) << byId.error().text().toStdString();
    ASSERT_EQ(byId.value().size(), 1u);
    // The result maps each child key to its whole record, not just to the field the query ordered
    // by.
    EXPECT_EQ(byId.value().at("u2")["DisplayName"], "Beto");

    const auto byPhone = await(users.orderByChild("PhoneNumber").equalTo("600").get());
    ASSERT_TRUE(byPhone.ok());
    EXPECT_EQ(byPhone.value().size(), 2u);
    EXPECT_TRUE(byPhone.value().contains("u1") && byPhone.value().contains("u3"));

    // No match is a success with an empty result, not an error.
    EXPECT_TRUE(await(users.orderByChild("PhoneNumber").equalTo("999").get()).value().empty());
    // The numbers are strings and compare as such: "600" < "650" < "700", so only u2 lies at or
    // after the start.
    EXPECT_EQ(await(users.orderByChild("PhoneNumber").startAt("650").limitToFirst(1).get()).value().size(), 1u);
}

TEST_F(OperationsTest, LargeValuesTravelSplitIntoFrames)
{
    // Over 16,384 characters each way, with an emoji on a frame boundary.
    const std::string text = std::string(16370, 'x') + "😀 ñandú " + std::string(30000, 'y');
    const Reference message = client->root().child("messages").push();
    // The text alone is over 46,000 characters, so at 16,384 per frame the write needs at least
    // three segments.
    ASSERT_TRUE(succeeded(await(message.setValue({{"content", text}}))));
    EXPECT_EQ((*await(message.getValue()).value())["content"], text);
}

TEST_F(OperationsTest, EveryTokenChangeAuthenticatesAgain)
{
    std::vector<QString> refusals;
    // A refused token is announced by this signal, apart from the result of any write, so the
    // codes are collected here and checked later.
    QObject::connect(client.get(), &Database::authenticationFailed,
                     [&](const TreeError& error) { refusals.push_back(error.code); });
    const Reference flag = client->reference("users/flag");

    client->setIdToken(QString());
    // The write is issued right after the token change with no wait between them, so its refusal
    // shows that the sign-out already applies to it.
    EXPECT_EQ(await(flag.setValue(1)).error().code, "permission_denied");

    // A bad token is reported and leaves the connection signed out, not with the last identity.
    client->setIdToken(QStringLiteral("not-a-token"));
    EXPECT_EQ(await(flag.setValue(2)).error().code, "permission_denied");
    // The write's own result doesn't guarantee that the signal has been seen, hence the wait. The
    // exact comparison that follows also shows that signing out with an empty token raised no
    // refusal.
    ASSERT_TRUE(waitUntil([&] { return !refusals.empty(); }));
    EXPECT_EQ(refusals, std::vector<QString>{QStringLiteral("invalid_token")});

    // Another account's token is sent before the write issued after it.
    const auto other = server.createVerifiedAccount("other@example.com", "secret-password-2");
    client->setIdToken(QString::fromStdString(other.idToken));
    EXPECT_TRUE(succeeded(await(flag.setValue(3))));
    EXPECT_EQ(await(flag.getValue()).value(), json(3));
}
