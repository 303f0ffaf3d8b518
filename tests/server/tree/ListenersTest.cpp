/*
 * Checks what a listener is sent for writes at, above, below and beside its path, and when a
 * listen is refused. The step tables run their writes in turn on one tree, so a step's expected
 * events depend on the steps before it. Logs are read right after a blocking write, with no
 * further wait; that relies on pushes coming before the acknowledgement, which
 * PushBeforeAcknowledgeInWriteOrder checks separately. The last two tests call the engine directly
 * to queue many writes without waiting for each.
 */
#include "EngineFixture.h"

#include "common/ProtocolHash.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <numeric>
#include <thread>

namespace quorrel::server::tree::testing {
namespace {

using nlohmann::json;
using Kind = ListenerEvent::Kind;

class Listeners : public EngineFixture {
protected:
    // Listens as alice. Without a query and tag this is a plain listener; clientHash stands for
    // the data the client already holds and decides whether the initial push is needed.
    Status listen(ConnectionId connection, const char* path, EventLog& log, std::optional<const char*> query = {},
                  std::optional<std::int64_t> tag = {}, std::string clientHash = "")
    {
        ListenRequest request{path, std::nullopt, tag, std::move(clientHash)};
        if (query)
            request.query = wireQuery(*query);
        return engine->listen(connection, alice(), request, log.sink());
    }
};

// Compares events as (kind, path, data, tag).
void expectEvents(const std::vector<ListenerEvent>& actual, const std::vector<ListenerEvent>& expected,
                  const char* when)
{
    // A size mismatch returns here, before the loop could index past the shorter vector. The
    // caller still goes on to its next step.
    ASSERT_EQ(actual.size(), expected.size()) << when;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].kind, expected[i].kind) << when << " #" << i;
        EXPECT_EQ(actual[i].path, expected[i].path) << when << " #" << i;
        EXPECT_EQ(actual[i].data, expected[i].data) << when << " #" << i;
        EXPECT_EQ(actual[i].tag, expected[i].tag) << when << " #" << i;
    }
}

TEST_F(Listeners, PlainListenerGetsTheDataThenEveryChange)
{
    ASSERT_TRUE(set("/x", R"({"lista":{"k1":{"Id":"u1"}},"upd":{"a":1,"c":{"d":3}}})"_json).status.ok());
    EventLog log;
    ASSERT_TRUE(listen(2, "/x/upd", log).ok());
    // The initial data is in the log as soon as listen returns, so nothing has to be awaited. It
    // covers only the listener's own subtree; lista beside it is left out.
    expectEvents(log.take(), {{Kind::Put, "/x/upd", R"({"a":1,"c":{"d":3}})"_json, {}}}, "initial data");

    struct Step {
        const char* name;
        std::function<void()> write;
        std::vector<ListenerEvent> events;
    };
    // A merge at the location is forwarded as a Merge with its keys unchanged, deep path and null
    // included, while a write above arrives as a Put of the listener's whole value. For example,
    // the set above leaves {"a":9}, and merging upd/b into /x then pushes {"a":9,"b":2}, not just
    // b.
    const std::vector<Step> steps{
        {"merge at the location",
         [&] { merge("/x/upd", R"({"a":5,"c/d":null,"e":"nuevo"})"_json); },
         {{Kind::Merge, "/x/upd", R"({"a":5,"c/d":null,"e":"nuevo"})"_json, {}}}},
        {"set below", [&] { set("/x/upd/e", "otro"); }, {{Kind::Put, "/x/upd/e", "otro", {}}}},
        {"set above", [&] { set("/x", R"({"upd":{"a":9}})"_json); }, {{Kind::Put, "/x/upd", R"({"a":9})"_json, {}}}},
        {"merge above touching it",
         [&] { merge("/x", R"({"upd/b":2})"_json); },
         {{Kind::Put, "/x/upd", R"({"a":9,"b":2})"_json, {}}}},
        {"sibling write", [&] { set("/x/other", 1); }, {}},
        {"merge above beside it", [&] { merge("/x", R"({"other":2})"_json); }, {}},
        {"removal", [&] { set("/x/upd", nullptr); }, {{Kind::Put, "/x/upd", nullptr, {}}}},
        {"refused write", [&] { set("/x/upd/a.b", 1); }, {}},
    };
    for (const auto& step : steps) {
        // The write's status is dropped here, so a refused write shows up only as an empty list of
        // events.
        step.write();
        expectEvents(log.take(), step.events, step.name);
    }
}

TEST_F(Listeners, SkipsTheInitialPushWhenTheClientHashMatches)
{
    ASSERT_TRUE(set("/c", R"({"k1":{"Id":"u1"}})"_json).status.ok());
    EventLog cached, stale, empty;
    // The hash is taken from the same value that was stored, so the client counts as up to date.
    // The next listener sends the hash of other data and gets the full value.
    ASSERT_TRUE(listen(2, "/c", cached, {}, {}, common::protocolHash(R"({"k1":{"Id":"u1"}})"_json)).ok());
    ASSERT_TRUE(listen(3, "/c", stale, {}, {}, common::protocolHash("old")).ok());
    ASSERT_TRUE(listen(4, "/nothing", empty).ok());
    EXPECT_TRUE(cached.take().empty());
    EXPECT_EQ(stale.take().size(), 1u);
    EXPECT_TRUE(empty.take().empty()) << "nothing there and nothing cached: only the acknowledgement";
    set("/c/k2", 2);
    EXPECT_EQ(cached.take().size(), 1u) << "changes still arrive";
}

TEST_F(Listeners, TaggedQueryGetsItsWholeFilteredResult)
{
    // Equal start and end bounds, both inclusive, on the child Id select just the children whose
    // Id is "u4". The k1 stored below has "u1", so the first result is empty although the list is
    // not.
    const char* query = R"({"sp":"u4","sin":true,"ep":"u4","ein":true,"i":"Id"})";
    ASSERT_TRUE(set("/x/lista/k1", R"({"Id":"u1"})"_json).status.ok());
    EventLog log;
    ASSERT_TRUE(listen(2, "/x/lista", log, query, 1).ok());
    EXPECT_TRUE(log.take().empty()) << "an empty result with nothing cached is not pushed";

    struct Step {
        const char* name;
        std::function<void()> write;
        std::vector<ListenerEvent> events;
    };
    // A push carries the complete filtered result at the query's location, not the written child's
    // path: changing only nombre sends the whole matching child again. When that child's Id
    // becomes "u5" the result turns empty, and this is pushed as null because the listener held
    // data before. A write that leaves the result as it was pushes nothing.
    const std::vector<Step> steps{
        {"matching child added",
         [&] { set("/x/lista/-P9UYmtMgnhZ5DRsD1Gp", R"({"Id":"u4","nombre":"Dani"})"_json); },
         {{Kind::Put, "/x/lista", R"({"-P9UYmtMgnhZ5DRsD1Gp":{"Id":"u4","nombre":"Dani"}})"_json, 1}}},
        {"non-matching child added", [&] { set("/x/lista/k2", R"({"Id":"u2"})"_json); }, {}},
        {"matching child changed",
         [&] { set("/x/lista/-P9UYmtMgnhZ5DRsD1Gp/nombre", "D"); },
         {{Kind::Put, "/x/lista", R"({"-P9UYmtMgnhZ5DRsD1Gp":{"Id":"u4","nombre":"D"}})"_json, 1}}},
        {"result emptied",
         [&] { set("/x/lista/-P9UYmtMgnhZ5DRsD1Gp/Id", "u5"); },
         {{Kind::Put, "/x/lista", nullptr, 1}}},
        {"write above",
         [&] { merge("/x", R"({"lista/k9":{"Id":"u4"}})"_json); },
         {{Kind::Put, "/x/lista", R"({"k9":{"Id":"u4"}})"_json, 1}}},
    };
    for (const auto& step : steps) {
        step.write();
        expectEvents(log.take(), step.events, step.name);
    }

    // A second tag on the same location is a separate listener; unlisten stops only its own.
    EventLog other;
    // The list now holds k1, k2, k9 and the child starting with "-P9". Since "-" sorts before "k",
    // a limit of one from the left by key selects the "-P9" child.
    ASSERT_TRUE(listen(2, "/x/lista", other, R"({"l":1,"vf":"l","i":".key"})", 2).ok());
    expectEvents(other.take(),
                 {{Kind::Put, "/x/lista", R"({"-P9UYmtMgnhZ5DRsD1Gp":{"Id":"u5","nombre":"D"}})"_json, 2}},
                 "second tag");
    // The next write takes k9 out of the "u4" result, which tag 1 would have been told about. Its
    // empty log therefore shows that the unlisten took effect.
    engine->unlisten(2, "/x/lista", 1);
    set("/x/lista/k9/Id", "u4b");
    EXPECT_TRUE(log.take().empty());
    EXPECT_TRUE(other.take().empty()) << "the first child by key did not change";
    set("/x/lista/-P9UYmtMgnhZ5DRsD1Gp", nullptr);
    // Removing the first child lets k1 move into the window of one, so the result changes and is
    // pushed.
    EXPECT_EQ(other.take().size(), 1u);
}

TEST_F(Listeners, StopWhenUnlistenedOrClosed)
{
    // Nothing is stored at /s yet, so these listens leave no initial event and the counts below
    // come from the writes alone.
    EventLog first, replaced, closed, survivor;
    ASSERT_TRUE(listen(2, "/s", first).ok());
    ASSERT_TRUE(listen(3, "/s", closed).ok());
    ASSERT_TRUE(listen(4, "/s", survivor).ok());
    ASSERT_TRUE(listen(2, "/s", replaced).ok()) << "the same connection, path and tag replaces";
    engine->connectionClosed(3);
    set("/s", 1);
    EXPECT_TRUE(first.take().empty());
    EXPECT_EQ(replaced.take().size(), 1u);
    EXPECT_TRUE(closed.take().empty());
    EXPECT_EQ(survivor.take().size(), 1u);
    // A listener without a tag is addressed by nullopt; connection, path and tag together pick out
    // the one to stop.
    engine->unlisten(2, "/s", std::nullopt);
    set("/s", 2);
    EXPECT_TRUE(replaced.take().empty());
    EXPECT_EQ(survivor.take().size(), 1u);
}

TEST_F(Listeners, RefuseBadListens)
{
    EngineOptions options;
    options.limits.maxListensPerConnection = 2;
    open(options);
    EventLog log;
    // Neither refused listen uses up one of the two places, as two more on the same connection
    // still succeed below.
    EXPECT_EQ(listen(2, "/a.b", log).code, StatusCode::InvalidPath);
    EXPECT_EQ(engine->listen(2, Identity::anonymous(), {"/a", {}, {}, ""}, log.sink()).code,
              StatusCode::PermissionDenied);
    EXPECT_TRUE(listen(2, "/a", log).ok());
    EXPECT_TRUE(listen(2, "/b", log).ok());
    EXPECT_EQ(listen(2, "/c", log).code, StatusCode::TooBig);
    EXPECT_TRUE(listen(2, "/b", log).ok()) << "replacing a listener at the bound adds none";
    EXPECT_TRUE(listen(3, "/c", log).ok()) << "the bound is per connection";
}

TEST_F(Listeners, BoundListenersPerLocation)
{
    EngineOptions options;
    options.limits.maxListensPerLocation = 3;
    open(options);
    EventLog log;
    ASSERT_TRUE(listen(2, "/grupos", log).ok());
    ASSERT_TRUE(listen(3, "/grupos", log, R"({"sp":"u1","sin":true,"ep":"u1","ein":true,"i":"Id"})", 1).ok());
    ASSERT_TRUE(listen(3, "/grupos", log, R"({"sp":"u2","sin":true,"ep":"u2","ein":true,"i":"Id"})", 2).ok());
    // Three listeners are in place: the plain one of connection 2 and tags 1 and 2 of connection
    // 3. This fourth one is over the bound, even though connection 4 has no listener of its own
    // yet.
    const Status refused = listen(4, "/grupos", log, R"({"l":1,"vf":"l"})", 1);
    EXPECT_EQ(refused.code, StatusCode::TooBig) << "plain and tagged listeners count alike";
    EXPECT_EQ(refused.message, "too many listeners at /grupos");
    EXPECT_TRUE(listen(3, "/grupos", log, R"({"l":1,"vf":"l"})", 2).ok()) << "a replacement adds none";
    EXPECT_TRUE(listen(4, "/grupos/g1", log).ok()) << "the bound is per location";
    engine->unlisten(2, "/grupos", std::nullopt);
    EXPECT_TRUE(listen(4, "/grupos", log).ok()) << "an unlisten frees a place";
    // Connection 3 held two of the three places, so closing it leaves only connection 4's listener
    // and makes room for both listens that follow.
    engine->connectionClosed(3);
    EXPECT_TRUE(listen(5, "/grupos", log).ok());
    EXPECT_TRUE(listen(6, "/grupos", log).ok()) << "a closed connection frees its places";
}

// Writes of one connection are applied in arrival order, and every listener (the writer's own
// included) has its push before the write is acknowledged.
TEST_F(Listeners, PushBeforeAcknowledgeInWriteOrder)
{
    std::mutex mutex;
    std::vector<std::string> order; // "push N" / "ack N" as they happen
    // Sinks and completion callbacks both append through this function and may run outside the
    // test's thread, hence the lock.
    const auto record = [&](std::string entry) {
        std::lock_guard lock(mutex);
        order.push_back(std::move(entry));
    };
    const auto sink = [&](const char* who) {
        // who is captured by value because the outer lambda's parameter is gone by the time the
        // sink is called.
        return [&, who](const ListenerEvent& event) {
            // Null data is skipped, so the list holds only the numbers written.
            if (!event.data.is_null())
                record(std::string(who) + " " + event.data.dump());
        };
    };
    ASSERT_TRUE(engine->listen(1, alice(), {"/n", {}, {}, ""}, sink("own")).ok());
    ASSERT_TRUE(engine->listen(2, alice(), {"/n", {}, {}, ""}, sink("other")).ok());

    constexpr int kWrites = 200;
    std::promise<void> allDone;
    std::atomic<int> acknowledged = 0;
    for (int i = 0; i < kWrites; ++i)
        engine->set(1, alice(), "/n", i, std::nullopt, [&, i](WriteResult result) {
            EXPECT_TRUE(result.status.ok());
            // The entry is recorded before the count goes up, so the list holds all 200
            // acknowledgements once allDone is set.
            record("ack " + std::to_string(i));
            if (++acknowledged == kWrites)
                allDone.set_value();
        });
    // Below this wait, order is read without the lock, which relies on every write having been
    // pushed and acknowledged by now.
    allDone.get_future().wait();

    std::vector<std::string> expected;
    std::vector<std::string> acks;
    for (const auto& entry : order)
        if (entry.starts_with("ack "))
            acks.push_back(entry);
    for (int i = 0; i < kWrites; ++i)
        expected.push_back("ack " + std::to_string(i));
    EXPECT_EQ(acks, expected) << "acknowledged in the order written";
    for (int i = 0; i < kWrites; ++i) {
        const auto at = [&](const std::string& entry) {
            // A push that never came gives order.size(), which is greater than the position of any
            // recorded acknowledgement, so the comparison below fails for it as well.
            return std::find(order.begin(), order.end(), entry) - order.begin();
        };
        const auto ack = at("ack " + std::to_string(i));
        // For write 7, "own 7" and "other 7" must both stand before "ack 7". The order of the two
        // pushes between themselves is left open.
        EXPECT_LT(at("own " + std::to_string(i)), ack) << i;
        EXPECT_LT(at("other " + std::to_string(i)), ack) << i;
    }
    EXPECT_EQ(get("/n"), kWrites - 1);
}

// Many connections writing at once: each connection's own writes keep their order.
TEST_F(Listeners, ConcurrentConnectionsKeepTheirOwnOrder)
{
    constexpr int kConnections = 4, kWrites = 50;
    std::mutex mutex;
    // The single listener sits at /w, but a set below it reports the written path, such as
    // "/w/c0", and that tells the writers apart.
    std::map<std::string, std::vector<int>> seen; // per written path, values in push order
    ASSERT_TRUE(engine
                    ->listen(99, alice(), {"/w", {}, {}, ""},
                             [&](const ListenerEvent& event) {
                                 std::lock_guard lock(mutex);
                                 // Only numeric Puts count, so an event that does not carry one
                                 // written value stays out of the sequences.
                                 if (event.kind == Kind::Put && event.data.is_number())
                                     seen[event.path].push_back(event.data.get<int>());
                             })
                    .ok());
    std::vector<std::thread> writers;
    // Writers use connections 1 to 4, apart from the listener's 99, and each has its own path. The
    // index is captured by value because the loop goes on changing it while the threads run.
    for (int c = 0; c < kConnections; ++c)
        writers.emplace_back([&, c] {
            for (int i = 0; i < kWrites; ++i)
                engine->set(static_cast<ConnectionId>(c + 1), alice(), "/w/c" + std::to_string(c), i, std::nullopt, {});
        });
    for (auto& writer : writers)
        writer.join();
    // The sets pass an empty callback, so joining the threads only proves that the writes were
    // queued. The flush waits for them to be applied before seen is read without its lock.
    engine->flush();
    std::vector<int> ascending(kWrites);
    std::iota(ascending.begin(), ascending.end(), 0);
    for (int c = 0; c < kConnections; ++c) {
        // Each path must show 0 to 49 without gaps or repeats; how the four connections interleave
        // is not checked.
        EXPECT_EQ(seen["/w/c" + std::to_string(c)], ascending) << c;
        EXPECT_EQ(get("/w/c" + std::to_string(c)), kWrites - 1);
    }
}

} // namespace
} // namespace quorrel::server::tree::testing
