// Transactions of two clients contending on one value, and their limits.

#include "RawDatabaseClient.h"
#include "TreeClientFixture.h"

#include <set>

using nlohmann::json;
using namespace quorrel::tree;
using namespace quorrel::tree::testing;

namespace {

// Uses two separate clients, so their transactions meet at the server and not inside one shared
// client.
class TransactionTest : public TreeClientTest {
protected:
    void SetUp() override
    {
        first = signedInClient();
        second = signedInClient();
    }

    // Runs `rounds` transactions at `path` one after another; counts the committed ones.
    static QCoro::Task<int> runInTurn(Reference at, int rounds, std::function<json(const std::optional<json>&)> step)
    {
        // The parameters are taken by value because the coroutine is still running after the
        // calling statement ends, when references to its temporary arguments would dangle.
        int committed = 0;
        for (int i = 0; i < rounds; ++i) {
            // Each transaction is awaited before the next starts, so a chain competes with the
            // other client's chain but not with itself.
            const auto result = co_await at.runTransaction(
                [&](const std::optional<json>& current) { return std::optional<json>(step(current)); });
            // Success alone isn't enough: an aborted transaction is also ok, with committed false.
            if (result.ok() && result.value().committed)
                ++committed;
        }
        co_return committed;
    }

    std::unique_ptr<Database> first;
    std::unique_ptr<Database> second;
};

} // namespace

TEST_F(TransactionTest, TwoClientsContendingLoseNothing)
{
    constexpr int kRounds = 15;
    // Works only from the value it is given, because a conflict makes the function run again on a
    // newer one. A missing value counts as zero, so the first commit stores 1.
    const auto increment = [](const std::optional<json>& current) {
        return json(current ? current->get<int>() + 1 : 1);
    };
    // The name carries the list's length at the time of the append: on a list of two, client b
    // adds b2. A retry recomputes it from the newer list, so the elements stay distinct.
    const auto appendFrom = [](const char* who) {
        return [who](const std::optional<json>& current) {
            json list = current ? *current : json::array();
            list.push_back(std::string(who) + std::to_string(list.size()));
            return list;
        };
    };

    // Both chains run at once on the event loop, so their writes interleave.
    auto counterA = runInTurn(first->reference("counters/draws"), kRounds, increment);
    auto counterB = runInTurn(second->reference("counters/draws"), kRounds, increment);
    auto listA = runInTurn(first->reference("chats/c1/Messages"), kRounds, appendFrom("a"));
    auto listB = runInTurn(second->reference("chats/c1/Messages"), kRounds, appendFrom("b"));
    EXPECT_EQ(await(std::move(counterA)), kRounds);
    EXPECT_EQ(await(std::move(counterB)), kRounds);
    EXPECT_EQ(await(std::move(listA)), kRounds);
    EXPECT_EQ(await(std::move(listB)), kRounds);

    // 15 rounds from each client make 30. A lost update would leave the counter lower even though
    // both chains had counted all their commits.
    EXPECT_EQ(await(first->reference("counters/draws").getValue()).value(), json(2 * kRounds));
    const json list = *await(second->reference("chats/c1/Messages").getValue()).value();
    ASSERT_EQ(list.size(), 2u * kRounds);
    // The set drops duplicates, so it matches the list's size only if the elements are all
    // different.
    EXPECT_EQ(std::set<json>(list.begin(), list.end()).size(), 2u * kRounds) << "an element was written twice";
}

TEST_F(TransactionTest, ResultsOfCommitAndAbort)
{
    const Reference counter = first->reference("counters/c");
    // Nothing is stored here yet, and the function learns this from an empty optional.
    const auto committed = await(counter.runTransaction([](const std::optional<json>& current) {
        EXPECT_FALSE(current.has_value());
        return std::optional<json>(json{{"n", 1}});
    }));
    ASSERT_TRUE(succeeded(committed));
    EXPECT_TRUE(committed.value().committed);
    EXPECT_EQ(committed.value().value, json({{"n", 1}}));

    // Returning no value aborts. That is a success and not an error, and the result carries the
    // value left in place by the first transaction.
    const auto aborted = await(counter.runTransaction([](const std::optional<json>&) { return std::nullopt; }));
    ASSERT_TRUE(succeeded(aborted));
    EXPECT_FALSE(aborted.value().committed);
    EXPECT_EQ(aborted.value().value, json({{"n", 1}}));
}

TEST_F(TransactionTest, GivesUpAfterTwentyFiveTries)
{
    // Another writer changes the value every time the function has run, before its write leaves.
    quorrel::test::RawDatabaseClient rival(server.port());
    ASSERT_EQ(rival.authenticate(server.operatorToken())["s"], "ok");
    int runs = 0;
    const auto result = await(first->reference("counters/hot").runTransaction([&](const std::optional<json>& current) {
        ++runs;
        // Waiting for the reply inside the function ensures the rival's write has landed before
        // the transaction's own write is sent. In run 5, for example, the server already holds
        // 1005, so a write based on the earlier value is refused and the function runs again.
        const int r = rival.request("p", {{"p", "/counters/hot"}, {"d", 1000 + runs}});
        EXPECT_EQ(rival.readReply(r)["s"], "ok");
        return std::optional<json>(current ? current->get<int>() + 1 : 1);
    }));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, "maxretry");
    EXPECT_EQ(runs, 26); // 25 writes sent, the 26th run finds the limit reached
    // The rival also wrote during the last run, so the value is 1000 + 26 = 1026 and nothing from
    // the failed transaction remains.
    EXPECT_EQ(await(second->reference("counters/hot").getValue()).value(), json(1000 + runs));
}
