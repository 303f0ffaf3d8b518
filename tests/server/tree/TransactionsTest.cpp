/*
 * Exercises conditional writes and values that the server computes. A set can carry the hash of
 * the value its writer believes is stored; on a mismatch it is refused as stale and the reply
 * holds the current value. The tests follow this through a contended counter, whole subtrees,
 * removals and the order of pushes and reply. The rest check that .sv placeholders are resolved
 * before storing and notifying, and that malformed ones change nothing.
 */
#include "EngineFixture.h"

#include "common/ProtocolHash.h"

namespace quorrel::server::tree::testing {
namespace {

using nlohmann::json;

class Transactions : public EngineFixture {};

// The recorded contention: A adds 1, B adds 10, the counter starts empty and ends at 12.
TEST_F(Transactions, CompareAndSetFollowsTheRecordedContention)
{
    EXPECT_TRUE(set("/prueba/contador", 1, "").status.ok()) << "\"\" means nothing there";
    // The same request again: the first one stored 1, so the condition that nothing is there
    // fails.
    const WriteResult stale = set("/prueba/contador", 1, "");
    EXPECT_EQ(stale.status.code, StatusCode::DataStale);
    EXPECT_EQ(stale.value, 1) << "datastale carries the current value";
    EXPECT_TRUE(set("/prueba/contador", 2, "YPVfR2bXt/lcDjiQZ8pOkAd3qkQ=").status.ok());
    // The hash accepted one line above is refused now that 2 is stored. Taking 11, which is 1 +
    // 10, would lose A's second addition.
    EXPECT_EQ(set("/prueba/contador", 11, "YPVfR2bXt/lcDjiQZ8pOkAd3qkQ=").status.code, StatusCode::DataStale);
    // B's retry adds its 10 to the current 2.
    EXPECT_TRUE(set("/prueba/contador", 12, "WtSt2Xo3L0JtPuArzQHofPrZOuU=").status.ok());
    EXPECT_EQ(get("/prueba/contador"), 12);
}

TEST_F(Transactions, ComparesWholeSubtreesAndRemovals)
{
    const json value = R"({"a":{"b":[1,2]},"c":"x"})"_json;
    ASSERT_TRUE(set("/t", value).status.ok());
    // Taken from the stored form, in which the list has become children 0 and 1.
    const std::string hash = common::protocolHash(get("/t"));
    EXPECT_EQ(hash, common::protocolHash(value)) << "a list hashes like its stored children";
    EXPECT_TRUE(set("/t", nullptr, hash).status.ok()) << "a removal can be conditional too";
    EXPECT_EQ(get("/t"), nullptr);
    // The hash described the removed value, so it no longer matches the empty location and the
    // write must not bring the node back.
    EXPECT_EQ(set("/t", 1, hash).status.code, StatusCode::DataStale);
    EXPECT_EQ(get("/t"), nullptr);
}

// The client retries with whatever it was last pushed, so the fresh value must reach its
// listeners before the datastale reply, once per connection and path (two of its listeners cover
// it here); other connections get nothing, since nothing changed.
TEST_F(Transactions, DataStalePushesTheCurrentValueToTheWriterFirst)
{
    ASSERT_TRUE(set("/k", 5).status.ok());
    std::vector<std::string> order;
    // Guards order, which both the sinks and the reply callback append to, whichever thread they
    // run on.
    std::mutex mutex;
    const auto sink = [&](std::string who) {
        // who is copied because the parameter ends when sink returns, while the returned callback
        // lives on in the engine.
        return [&, who](const ListenerEvent& event) {
            std::lock_guard lock(mutex);
            order.push_back(who + " " + event.path + "=" + event.data.dump() + (event.tag ? " t" : ""));
        };
    };
    // Passing the hash of the current value keeps the listen from pushing it, so order starts out
    // empty.
    ASSERT_TRUE(engine->listen(7, alice(), {"/k", {}, {}, common::protocolHash(5)}, sink("writer")).ok());
    ASSERT_TRUE(engine->listen(7, alice(), {"/", {}, {}, common::protocolHash(get("/"))}, sink("writer")).ok());
    ASSERT_TRUE(engine->listen(8, alice(), {"/k", {}, {}, common::protocolHash(5)}, sink("other")).ok());

    std::promise<WriteResult> done;
    // 5 is stored but the condition is the hash of 4, so the write is refused.
    engine->set(7, alice(), "/k", 6, common::protocolHash(4), [&](WriteResult r) {
        std::lock_guard lock(mutex);
        order.push_back("reply " + std::string(wireStatus(r.status.code)));
        // Comes last: the entry is recorded and the status read before r is moved away, and the
        // waiting test continues only after that.
        done.set_value(std::move(r));
    });
    EXPECT_EQ(done.get_future().get().value, 5);
    EXPECT_EQ(order, (std::vector<std::string>{"writer /k=5", "reply datastale"}))
        << "one push per connection and path, then the reply";
}

TEST_F(Transactions, ServerValuesResolveBeforeStoringAndPushing)
{
    // Sets the fixture's clock, which is the value a timestamp resolves to.
    nowMs = 1797972967424;
    EventLog log;
    ASSERT_TRUE(engine->listen(2, alice(), {"/sv", {}, {}, ""}, log.sink()).ok());
    struct Case {
        const char* name;
        const char* path;
        json written;
        json stored; // at "/sv" afterwards
    };
    // The cases build on each other and must keep their order: n goes from nothing to 2, then 2 -
    // 5 = -3, then -3 + 0.5 = -2.5. The last one sets /sv itself and so replaces both t and n.
    const std::vector<Case> cases{
        {"timestamp", "/sv/t", {{".sv", "timestamp"}}, {{"t", 1797972967424}}},
        {"increment from nothing", "/sv/n", {{".sv", {{"increment", 2}}}}, {{"t", 1797972967424}, {"n", 2}}},
        {"increment a number", "/sv/n", {{".sv", {{"increment", -5}}}}, {{"t", 1797972967424}, {"n", -3}}},
        {"increment by a fraction", "/sv/n", {{".sv", {{"increment", 0.5}}}}, {{"t", 1797972967424}, {"n", -2.5}}},
        {"nested in an object", "/sv", {{"a", {{"when", {{".sv", "timestamp"}}}}}}, {{"a", {{"when", 1797972967424}}}}},
    };
    for (const auto& c : cases) {
        // Leaves only this case's push in the log, so exactly one event can be required.
        log.clear();
        const WriteResult result = set(c.path, c.written);
        ASSERT_TRUE(result.status.ok()) << c.name << ": " << result.status.message;
        EXPECT_EQ(get("/sv"), c.stored) << c.name;
        const auto events = log.take();
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].data, get(c.path)) << c.name << ": listeners see the resolved value";
    }
    ASSERT_TRUE(set("/s", "x").status.ok());
    EXPECT_EQ(set("/s", {{".sv", {{"increment", 3}}}}).value, 3) << "a non-number counts as nothing";
    // In a merge, each path resolves against its own current value.
    ASSERT_TRUE(set("/c", R"({"a":1,"b":10})"_json).status.ok());
    const WriteResult merged = merge("/c", R"({"a":{".sv":{"increment":1}},"b":{".sv":{"increment":1}}})"_json);
    ASSERT_TRUE(merged.status.ok());
    EXPECT_EQ(merged.value, R"({"a":2,"b":11})"_json);
    EXPECT_EQ(get("/c"), R"({"a":2,"b":11})"_json);
}

TEST_F(Transactions, RefusesMalformedServerValues)
{
    // In turn: an unknown name, an increment that is text, an unknown operation, a bare number,
    // and an extra key beside a valid increment inside an object.
    for (const char* text : {R"({".sv":"now"})", R"({".sv":{"increment":"1"}})", R"({".sv":{"add":1}})", R"({".sv":5})",
                             R"({"a":{".sv":{"increment":1,"x":2}}})"}) {
        const WriteResult result = set("/bad", json::parse(text));
        EXPECT_EQ(result.status.code, StatusCode::InvalidData) << text;
    }
    EXPECT_EQ(get("/bad"), nullptr);
    // A sum past the largest double could not be logged (JSON has no infinity).
    ASSERT_TRUE(set("/big", 1e308).status.ok());
    // 1e308 + 1e308 is 2e308, above the largest double of about 1.8e308.
    EXPECT_EQ(set("/big", {{".sv", {{"increment", 1e308}}}}).status.code, StatusCode::InvalidData);
    EXPECT_EQ(get("/big"), 1e308);
}

} // namespace
} // namespace quorrel::server::tree::testing
