// Tagged queries kept up to date from each write: every push must be what a fresh evaluation of
// the query gives, sent exactly when that result changed, and a write must reach only the queries
// its changed child can enter or leave.
#include "EngineFixture.h"

#include "common/ProtocolHash.h"

#include <random>

namespace quorrel::server::tree::testing {
namespace {

using nlohmann::json;

class TaggedQueries : public EngineFixture {
protected:
    // Each is allocated on its own, so growing the vector moves only pointers and a log stays
    // where it was when its sink went to the engine.
    struct Watched {
        std::string query;
        std::string path = "/q";
        EventLog log;
        // Starts as null, which is what a query gives while its location is empty. That fits
        // because watching begins before the test writes anything.
        json expected; // what the query gives now
    };

    void watch(std::vector<std::unique_ptr<Watched>>& all, std::string path, std::string query)
    {
        auto watched = std::make_unique<Watched>();
        watched->query = std::move(query);
        watched->path = std::move(path);
        // Tags count up from 1 by position. All the queries share connection 2 and nearly all
        // share a path, so the tag tells them apart.
        const auto tag = static_cast<std::int64_t>(all.size() + 1);
        // A refused listen returns from this helper only, before the entry is appended.
        ASSERT_TRUE(
            engine->listen(2, alice(), {watched->path, wireQuery(watched->query.c_str()), tag, ""}, watched->log.sink())
                .ok())
            << watched->query;
        all.push_back(std::move(watched));
    }
};

// The same random writes checked against every kind of query: ranges, equality, limits from both
// sides with and without bounds, each index, whole replacements, removals and no-op writes.
TEST_F(TaggedQueries, PushExactlyTheFreshResultWhenItChanges)
{
    std::vector<std::unique_ptr<Watched>> watched;
    for (const char* query : {
             R"({"sp":3,"sin":true,"ep":3,"ein":true,"i":"v"})",                     // equalTo(3)
             R"({"sp":0,"sin":true,"ep":0,"ein":true,"i":"v"})",                     // equalTo(0), which -0.0 is
             R"({"sp":"b","sin":true,"ep":"b","ein":true,"i":"v"})",                 // equalTo("b")
             R"({"sp":3,"sn":"k5","sin":true,"ep":3,"en":"k5","ein":true,"i":"v"})", // equalTo(3, "k5")
             R"({"sp":null,"sin":true,"ep":null,"ein":true,"i":"v"})",               // equalTo(null): v absent
             R"({"sp":2,"sin":true,"ep":5,"en":"[MIN_NAME]","ein":false,"i":"v"})",  // startAt(2).endBefore(5)
             R"({"l":3,"vf":"l","i":"v"})",                                          // limitToFirst(3)
             R"({"l":3,"vf":"r","i":"v"})",                                          // limitToLast(3)
             R"({"sp":1,"sin":true,"l":2,"vf":"l","i":"v"})",                        // startAt(1).limitToFirst(2)
             R"({"ep":"c","ein":true,"l":2,"vf":"r","i":"v"})",                      // endAt("c").limitToLast(2)
             R"({"sp":"k3","sin":false,"l":4,"vf":"l","i":".key"})",                 // orderByKey startAfter
             R"({"l":2,"vf":"r","i":".value"})",                                     // orderByValue limitToLast
             R"({"l":1,"vf":"r"})",                                                  // limitToLast(1), by key
             R"({"sp":4,"sin":true,"i":"w/x"})",                                     // deep child index
             R"({})",                                                                // tagged, not filtering
         })
        watch(watched, "/q", query);
    watch(watched, "/q/k1", R"({"l":1,"vf":"l","i":".key"})"); // a query below another's location

    // The fixed seed repeats the same numbers on each run, so a failing step can be reproduced
    // with the same build. Another compiler may evaluate function arguments in a different order
    // and so hand the draws out differently.
    std::mt19937 random(20261225);
    // Gives 0 to n - 1, so n must be positive. Plain modulo is used because the results of the
    // standard distributions differ between libraries.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto someValue = [&]() -> json {
        // The ranges are kept small so that ties and values on a query's bound come up often.
        // Draws 6, 7 and 8 fall to the default, so a third of the values are integers from 0 to 6.
        switch (pick(9)) {
        case 0: return nullptr;
        case 1: return pick(2) == 0;
        case 2: return std::string(1, "abcd"[pick(4)]);
        case 3: return json{{"x", pick(3)}};
        case 4: return pick(7) + 0.5;
        // Doubles equal to the integers 0 and 3, which the equality queries must match just like
        // the integer forms.
        case 5: return pick(2) == 0 ? json(-0.0) : json(3.0);
        default: return pick(7);
        }
    };
    const auto someChild = [&]() -> json {
        // Starts as an object, so a child that draws no field is {}, which is stored as nothing
        // and so acts as a removal.
        json child = json::object();
        // One child in four gets no v at all, which an index on v counts as null.
        if (pick(4) != 0)
            child["v"] = someValue();
        if (pick(3) == 0)
            child["w"] = {{"x", pick(7)}};
        if (pick(2) == 0)
            child["name"] = "n" + std::to_string(pick(100));
        return child;
    };
    // Twelve names, k0 to k11, so writes often hit children that exist, including the k3 and k5
    // that queries use as bounds.
    const auto key = [&] { return "k" + std::to_string(pick(12)); };

    for (int step = 0; step < 600; ++step) {
        std::string what;
        switch (pick(10)) {
        case 0:
            what = "replace the location";
            {
                json all = json::object();
                // Up to eight draws, fewer children when a key repeats. With none drawn, the empty
                // object clears the location.
                for (int i = pick(9); i > 0; --i)
                    all[key()] = someChild();
                ASSERT_TRUE(set("/q", all).status.ok());
            }
            break;
        case 1:
            what = "merge several children";
            // The x suffix keeps the two paths apart even when both draws give the same key: k3
            // and k3x/v are different children, while k3 and k3/v would overlap and the merge
            // would be refused.
            ASSERT_TRUE(merge("/q", {{key(), someChild()}, {key() + "x/v", someValue()}}).status.ok());
            break;
        case 2:
            what = "remove a child";
            // The child may not exist, and then no result changes and no push may come.
            ASSERT_TRUE(set("/q/" + key(), nullptr).status.ok());
            break;
        case 3:
            what = "write above";
            // The merge is at the root, so the engine has to find queries that lie below the
            // location written to.
            ASSERT_TRUE(merge("/", {{"q/" + key() + "/v", someValue()}}).status.ok());
            break;
        case 4:
            what = "write the same value again";
            // Writing back what was just read changes nothing, so every query must stay silent.
            ASSERT_TRUE(set("/q", get("/q")).status.ok());
            break;
        case 5:
            what = "write a deep index";
            ASSERT_TRUE(set("/q/" + key() + "/w/x", pick(7)).status.ok());
            break;
        case 6:
            what = "write a field that is not indexed";
            // Results carry whole children, so a query that keeps this child must still push
            // although its position in the order is the same.
            ASSERT_TRUE(set("/q/" + key() + "/name", pick(3)).status.ok());
            break;
        case 7:
            what = "write the whole child";
            ASSERT_TRUE(set("/q/" + key(), someChild()).status.ok());
            break;
        default:
            what = "write an index value";
            // A null here removes only v, which can move the child to the null end of the order
            // or, if v was all it had, remove it.
            ASSERT_TRUE(set("/q/" + key() + "/v", someValue()).status.ok());
            break;
        }
        for (auto& w : watched) {
            // The reference result, evaluated on request for each query and independent of what
            // was pushed.
            const json fresh = get(w->path, wireQuery(w->query.c_str()));
            // Nothing waits here, so the pushes must have reached the log by the time the write
            // returned. Taking the events also empties the log for the next step.
            const auto events = w->log.take();
            const std::string when =
                "step " + std::to_string(step) + " (" + what + "), query " + w->query + " at " + w->path;
            // Change is judged by protocol hash and not by json equality, under which 3 and 3.0
            // are the same.
            if (common::protocolHash(fresh) == common::protocolHash(w->expected)) {
                EXPECT_TRUE(events.empty()) << when << ": pushed an unchanged result";
            } else {
                // Fatal, because the next lines read the first event.
                ASSERT_EQ(events.size(), 1u) << when << ": expected one push of " << fresh.dump();
                EXPECT_EQ(events[0].data, fresh) << when;
                EXPECT_EQ(events[0].path, w->path) << when;
            }
            w->expected = fresh;
        }
    }
}

TEST_F(TaggedQueries, AWriteReachesOnlyTheQueriesItsChildCanEnterOrLeave)
{
    constexpr int kUsers = 1000;
    // Every group has its own Id, so each equality query below starts with exactly one child.
    json groups = json::object();
    for (int i = 0; i < kUsers; ++i)
        groups["g" + std::to_string(i)] = {{"Id", "u" + std::to_string(i)}, {"nombre", "Grupo"}};
    ASSERT_TRUE(set("/grupos", groups).status.ok());
    // Sized once and not resized afterwards, so no log moves while the engine holds its sink.
    std::vector<EventLog> logs(kUsers);
    for (int i = 0; i < kUsers; ++i) {
        const std::string query = R"({"sp":"u)" + std::to_string(i) + R"(","sin":true,"ep":"u)" + std::to_string(i)
            + R"(","ein":true,"i":"Id"})";
        // Each query listens on a connection of its own, from 10 upward, so all of them can use
        // tag 1.
        ASSERT_TRUE(engine
                        ->listen(static_cast<ConnectionId>(10 + i), alice(),
                                 {"/grupos", wireQuery(query.c_str()), 1, ""}, logs[static_cast<std::size_t>(i)].sink())
                        .ok());
        // Drops whatever the listen itself delivered, so later events come only from the writes
        // under test.
        logs[static_cast<std::size_t>(i)].clear();
    }
    EventLog firstThree;
    ASSERT_TRUE(
        engine->listen(5, alice(), {"/grupos", wireQuery(R"({"l":3,"vf":"l","i":".key"})"), 1, ""}, firstThree.sink())
            .ok());
    firstThree.clear();

    // Taken after all the listens, so the cost of their first evaluation is not counted.
    const EngineCounters before = engine->counters();
    // Moves g500 from the query for u500 to the one for u501. The next write changes a field
    // outside the index, which concerns only the query for u7, and the third lies outside /grupos.
    ASSERT_TRUE(set("/grupos/g500/Id", "u501").status.ok());
    ASSERT_TRUE(set("/grupos/g7/nombre", "Amigos").status.ok());
    ASSERT_TRUE(set("/otros/g1", 1).status.ok());
    const EngineCounters after = engine->counters();

    EXPECT_EQ(after.wholeLocationEvaluations, before.wholeLocationEvaluations)
        << "no query ran over the whole location";
    // There are 1001 listeners, so checking each of them on a write would far exceed this bound.
    EXPECT_LE(after.childEvaluations - before.childEvaluations, 6u)
        << "each write looked only at the queries whose value the child had or has";
    for (int i = 0; i < kUsers; ++i) {
        const auto events = logs[static_cast<std::size_t>(i)].take();
        // Query 500 lost its only child and gives null, 501 now holds g500 and g501, and 7 keeps
        // g7 with its new name.
        if (i == 500)
            EXPECT_EQ(events.at(0).data, nullptr);
        else if (i == 501)
            EXPECT_EQ(events.at(0).data.size(), 2u);
        else if (i == 7)
            EXPECT_EQ(events.at(0).data["g7"]["nombre"], "Amigos");
        else
            EXPECT_TRUE(events.empty()) << i;
    }
    EXPECT_TRUE(firstThree.take().empty()) << "g500 and g7 lie beyond the first three keys (g0, g1, g10)";
}

} // namespace
} // namespace quorrel::server::tree::testing
