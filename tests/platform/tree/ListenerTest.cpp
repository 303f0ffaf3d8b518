// Child-added listeners against a real server, fed by a second client's writes.

#include "TreeClientFixture.h"

#include <string>
#include <vector>

using nlohmann::json;
using namespace quorrel::tree;
using namespace quorrel::tree::testing;

namespace {

class ListenerTest : public TreeClientTest {
protected:
    void SetUp() override
    {
        writer = signedInClient();
        reader = signedInClient();
    }

    // Drains the event loop until the reader has nothing more in flight for `path`: a get
    // after the writes returns only once every earlier push has been delivered on the socket.
    void settle(const QString& path) { ASSERT_TRUE(succeeded(await(reader->reference(path).getValue()))); }

    std::unique_ptr<Database> writer;
    std::unique_ptr<Database> reader;
};

} // namespace

TEST_F(ListenerTest, ExistingChildrenOnceInKeyOrderThenEachAddition)
{
    const Reference messages = writer->reference("chats/c1/Messages");
    ASSERT_TRUE(succeeded(await(messages.setValue(json::array({"m1", "m2"})))));

    ChildRecorder seen;
    ListenerHandle handle = reader->reference("chats/c1/Messages").onChildAdded(seen.callback());
    ASSERT_TRUE(seen.waitFor(2));
    EXPECT_EQ(seen.reports, (std::vector<std::string>{R"(0="m1")", R"(1="m2")"}));

    ASSERT_TRUE(succeeded(await(messages.child("2").setValue("m3"))));
    ASSERT_TRUE(succeeded(await(messages.update({{"3", "m4"}, {"4", "m5"}}))));
    ASSERT_TRUE(seen.waitFor(5));
    // A changed child and a removed one report nothing.
    ASSERT_TRUE(succeeded(await(messages.child("0").setValue("m1-edited"))));
    ASSERT_TRUE(succeeded(await(messages.child("1").remove())));
    settle("chats/c1/Messages");
    EXPECT_EQ(seen.reports,
              (std::vector<std::string>{R"(0="m1")", R"(1="m2")", R"(2="m3")", R"(3="m4")", R"(4="m5")"}));
    handle.detach();
}

TEST_F(ListenerTest, WholeRecordRewritesReportOnlyTheAppendedMessage)
{
    const Reference chat = writer->reference("chats/c1");
    const auto record = [](std::vector<std::string> ids) {
        return json{{"IdChat", "c1"}, {"Members", {"u1", "u2"}}, {"Messages", ids}};
    };
    ASSERT_TRUE(succeeded(await(chat.setValue(record({"m1", "m2"})))));

    ChildRecorder seen;
    reader->reference("chats/c1/Messages").onChildAdded(seen.callback());
    ASSERT_TRUE(seen.waitFor(2));

    ASSERT_TRUE(succeeded(await(chat.setValue(record({"m1", "m2", "m3"})))));
    ASSERT_TRUE(seen.waitFor(3));
    EXPECT_EQ(seen.reports.back(), R"(2="m3")");

    // Rewrites that drop a message, or change nothing, add nothing; a later append is still seen.
    ASSERT_TRUE(succeeded(await(chat.setValue(record({"m1", "m3"})))));
    ASSERT_TRUE(succeeded(await(chat.setValue(record({"m1", "m3"})))));
    ASSERT_TRUE(succeeded(await(chat.setJson(QString::fromStdString(record({"m1", "m3", "m4"}).dump())))));
    ASSERT_TRUE(seen.waitFor(4));
    settle("chats/c1");
    EXPECT_EQ(seen.reports, (std::vector<std::string>{R"(0="m1")", R"(1="m2")", R"(2="m3")", R"(2="m4")"}));
}

TEST_F(ListenerTest, DetachStopsReportsAndOtherListenersOnThePathKeepTheirs)
{
    const Reference groups = writer->reference("groups");
    ASSERT_TRUE(succeeded(await(groups.child("g1").setValue({{"Name", "Uno"}}))));

    ChildRecorder first;
    ChildRecorder second;
    ListenerHandle firstHandle = reader->reference("groups").onChildAdded(first.callback());
    ASSERT_TRUE(first.waitFor(1));
    // The second listener joins a copy that is already complete and still gets the existing child.
    ListenerHandle secondHandle = reader->reference("groups").onChildAdded(second.callback());
    ASSERT_TRUE(second.waitFor(1));

    ASSERT_TRUE(succeeded(await(groups.child("g2").setValue({{"Name", "Dos"}}))));
    ASSERT_TRUE(first.waitFor(2) && second.waitFor(2));

    firstHandle.detach();
    EXPECT_FALSE(firstHandle.isAttached());
    ASSERT_TRUE(succeeded(await(groups.child("g3").setValue({{"Name", "Tres"}}))));
    ASSERT_TRUE(second.waitFor(3));
    settle("groups");
    EXPECT_EQ(first.reports.size(), 2u);
    EXPECT_EQ(second.reports.back(), R"(g3={"Name":"Tres"})");

    // With the last listener gone the location is unlistened; a new listener starts afresh.
    secondHandle.detach();
    ASSERT_TRUE(succeeded(await(groups.child("g4").setValue({{"Name", "Cuatro"}}))));
    ChildRecorder third;
    reader->reference("groups").onChildAdded(third.callback());
    ASSERT_TRUE(third.waitFor(4));
    settle("groups");
    EXPECT_EQ(second.reports.size(), 3u);
    EXPECT_EQ(third.reports.size(), 4u);
}

TEST_F(ListenerTest, DetachInsideACallbackStopsTheRestOfTheBatch)
{
    ASSERT_TRUE(succeeded(await(writer->reference("chats/c2/Messages").setValue(json::array({"a", "b", "c"})))));
    ListenerHandle handle;
    std::vector<QString> keys;
    handle = reader->reference("chats/c2/Messages").onChildAdded([&](const QString& key, const json&) {
        keys.push_back(key);
        handle.detach();
    });
    ASSERT_TRUE(waitUntil([&] { return !keys.empty(); }));
    settle("chats/c2");
    EXPECT_EQ(keys, std::vector<QString>{QStringLiteral("0")});
}

TEST_F(ListenerTest, RefusedListenReportsTheErrorAndDetaches)
{
    reader->setIdToken(QString());
    std::optional<TreeError> error;
    ListenerHandle handle = reader->reference("groups").onChildAdded({}, [&](const TreeError& e) { error = e; });
    ASSERT_TRUE(waitUntil([&] { return error.has_value(); }));
    EXPECT_EQ(error->code, "permission_denied");
    EXPECT_FALSE(handle.isAttached());
}
