// Child-added reports computed from the listened copy, whatever shape the server's pushes take.

#include "platform/tree/ListenRegistry.h"

#include <gtest/gtest.h>

using nlohmann::json;
using quorrel::common::TreePath;
using namespace quorrel::tree::detail;

namespace {

// The parse result is dereferenced unchecked, so pass only texts that are valid paths.
TreePath path(const char* text) { return *TreePath::parse(text); }

// Reduces the reports for one listener to "key=value" texts in their original order, so one
// comparison covers content and order. The value is dumped as JSON, so a string keeps its quotes,
// as in 0="m1".
std::vector<std::string> keysOf(const std::vector<ChildReport>& reports, quint64 listenerId)
{
    std::vector<std::string> keys;
    for (const ChildReport& report : reports)
        if (report.listenerId == listenerId)
            keys.push_back(report.key.toStdString() + "=" + report.value.dump());
    return keys;
}

class ListenRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { startListening(); }

    // A listener on chats/c1/Messages whose initial data (two ids) has been acknowledged.
    void startListening()
    {
        // A fresh registry drops whatever an earlier call left behind, which lets a test call this
        // again in its middle.
        registry = ListenRegistry();
        // True means this is the first listener at the location, so a listen has to go to the
        // server.
        ASSERT_TRUE(registry.attach(1, messages, {}));
        // The generation identifies this particular listen and must be handed back with its
        // acknowledgement.
        const auto listen = registry.listenToSend(messages);
        EXPECT_EQ(listen.hash, "");
        // Data that arrives before the acknowledgement fills the copy but is not reported yet. The
        // acknowledgement marks the copy as complete and then reports the children it holds.
        EXPECT_TRUE(registry.apply({{messages, json::parse(R"(["m1","m2"])")}}).empty());
        EXPECT_EQ(keysOf(registry.acknowledged(messages, listen.generation), 1),
                  (std::vector<std::string>{R"(0="m1")", R"(1="m2")"}));
    }

    // Applies all the writes as one batch and keeps only what listener 1 is told.
    std::vector<std::string> after(const std::vector<PushedWrite>& writes) { return keysOf(registry.apply(writes), 1); }

    ListenRegistry registry;
    const TreePath messages = path("/chats/c1/Messages");
};

} // namespace

TEST_F(ListenRegistryTest, EveryPushShapeReportsOnlyTheAddedChild)
{
    // Each case is one batch that leaves the same list at the location: m1 and m2 as before, with
    // m3 new at key 2.
    struct Case {
        const char* what;
        std::vector<PushedWrite> writes;
    };
    const Case cases[] = {
        {"whole record rewrite above",
         {{path("/chats/c1"), json::parse(R"({"IdChat":"c1","Messages":["m1","m2","m3"]})")}}},
        {"whole value at the location", {{messages, json::parse(R"({"0":"m1","1":"m2","2":"m3"})")}}},
        {"deeper value", {{path("/chats/c1/Messages/2"), json("m3")}}},
        {"merge above", {{path("/chats/c1/Messages/2"), json("m3")}, {path("/chats/c1/Name"), json("x")}}},
        {"root rewrite", {{path("/"), json::parse(R"({"chats":{"c1":{"Messages":["m1","m2","m3"]}}})")}}},
    };
    for (const Case& c : cases) {
        // Without starting again, the second case would find m3 already in the copy and report
        // nothing.
        startListening();
        EXPECT_EQ(after(c.writes), (std::vector<std::string>{R"(2="m3")"})) << c.what;
    }
}

TEST_F(ListenRegistryTest, RemovalsAndChangesReportNothing)
{
    // Removing the first element rewrites the positions and deletes the last one.
    EXPECT_TRUE(after({{path("/chats/c1"), json::parse(R"({"Messages":["m2"]})")}}).empty());
    // The copy now holds just m2 at key 0. That key exists, so a new value for it is a change and
    // not an addition.
    EXPECT_TRUE(after({{path("/chats/c1/Messages/0"), json("changed")}}).empty());
    // This is another chat, outside the listened location, so its three new children concern
    // nobody here.
    EXPECT_TRUE(after({{path("/chats/c2/Messages"), json::parse(R"(["x","y","z"])")}}).empty());
    // A child removed and later added again is an addition.
    EXPECT_EQ(after({{path("/chats/c1/Messages/1"), json("m9")}}), (std::vector<std::string>{R"(1="m9")"}));
    // A null written to the parent empties the copy below it, so key 0 counts as new in the next
    // step.
    EXPECT_TRUE(after({{path("/chats/c1"), nullptr}}).empty());
    EXPECT_EQ(after({{messages, json::parse(R"(["a"])")}}), (std::vector<std::string>{R"(0="a")"}));
}

TEST_F(ListenRegistryTest, AdditionsComeInKeyOrder)
{
    // Integer keys come first in numeric order, then the text keys: 9 precedes 10, although as
    // text "10" would sort before "9". Keys 0 and 1 keep their values and are left out.
    EXPECT_EQ(after({{path("/chats/c1"), json::parse(R"({"Messages":{"0":"m1","1":"m2","10":"k","9":"n","b":"s"}})")}}),
              (std::vector<std::string>{R"(9="n")", R"(10="k")", R"(b="s")"}));
}

TEST_F(ListenRegistryTest, SecondListenerGetsExistingThenBothGetAdditions)
{
    EXPECT_FALSE(registry.attach(2, messages, {})); // no second wire listen
    // No acknowledgement will come for a listener that joins an existing listen, so the children
    // already in the copy are fetched for it here.
    EXPECT_EQ(keysOf(registry.initialReports(2), 2), (std::vector<std::string>{R"(0="m1")", R"(1="m2")"}));
    EXPECT_TRUE(registry.initialReports(2).empty()); // only once
    const auto reports = registry.apply({{path("/chats/c1/Messages/2"), json("m3")}});
    EXPECT_EQ(keysOf(reports, 1), (std::vector<std::string>{R"(2="m3")"}));
    EXPECT_EQ(keysOf(reports, 2), (std::vector<std::string>{R"(2="m3")"}));

    TreePath detachedFrom;
    // The result tells whether the last listener has left, which is when the location can be
    // unlistened. The path is checked below, once that happens.
    EXPECT_FALSE(registry.detach(1, &detachedFrom)); // listener 2 still uses the location
    EXPECT_TRUE(keysOf(registry.apply({{path("/chats/c1/Messages/3"), json("m4")}}), 1).empty());
    EXPECT_TRUE(registry.detach(2, &detachedFrom));
    EXPECT_EQ(detachedFrom, messages);
}

TEST_F(ListenRegistryTest, ReconnectReportsOnlyWhatIsNew)
{
    // Losing the connection keeps the listeners and their copies, and makes the listens due to be
    // sent again.
    registry.connectionLost();
    const auto listen = registry.listensToSend().at(0);
    EXPECT_FALSE(listen.hash.empty()); // the hash of the copy, so the server may skip the data
    // The server sends the whole current value again, with one child more.
    EXPECT_EQ(after({{messages, json::parse(R"(["m1","m2","m3"])")}}), (std::vector<std::string>{R"(2="m3")"}));
    // The copy was complete before the loss, so the addition was reported at once by the push. The
    // acknowledgement must not repeat it, nor the older children.
    EXPECT_TRUE(keysOf(registry.acknowledged(messages, listen.generation), 1).empty());
}

TEST_F(ListenRegistryTest, LateAcknowledgementOfAnOlderListenIsIgnored)
{
    ASSERT_TRUE(registry.attach(3, path("/groups/g1/Chats"), {}));
    const auto first = registry.listenToSend(path("/groups/g1/Chats"));
    registry.connectionLost();
    const auto second = registry.listenToSend(path("/groups/g1/Chats"));
    // The first listen belongs to the lost connection. Accepting its acknowledgement would mark
    // the copy as complete while it is still empty, before the second listen has brought its data.
    EXPECT_TRUE(registry.acknowledged(path("/groups/g1/Chats"), first.generation).empty());
    registry.apply({{path("/groups/g1/Chats"), json::parse(R"(["c1"])")}});
    EXPECT_EQ(keysOf(registry.acknowledged(path("/groups/g1/Chats"), second.generation), 3),
              (std::vector<std::string>{R"(0="c1")"}));
}
