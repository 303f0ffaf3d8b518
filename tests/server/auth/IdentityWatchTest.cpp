// The identity watch pokes the sessions of a revoked account, and each session once at its
// token's expiry however often it re-authenticated.

#include "server/net/IdentityWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace quorrel::test {
namespace {

using namespace std::chrono_literals;
using server::auth::AccountRevocation;
using server::net::IdentityHolder;
using server::net::IdentityWatch;

class CountingHolder : public IdentityHolder {
public:
    void recheckIdentity() override
    {
        std::lock_guard lock(_mutex);
        ++_pokes;
        _poked.notify_all();
    }

    // Waits until poked `count` times in all; false on timeout.
    bool waitFor(int count, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(_mutex);
        return _poked.wait_for(lock, timeout, [&] { return _pokes >= count; });
    }

    int pokes()
    {
        std::lock_guard lock(_mutex);
        return _pokes;
    }

private:
    std::mutex _mutex;
    std::condition_variable _poked;
    int _pokes = 0;
};

std::int64_t inMs(std::chrono::milliseconds from)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               (std::chrono::system_clock::now() + from).time_since_epoch())
        .count();
}

TEST(IdentityWatchTest, AHolderIsPokedOnceForItsLatestTokensExpiry)
{
    IdentityWatch watch([](std::int64_t&) { return std::vector<AccountRevocation>{}; });
    watch.start();
    auto holder = std::make_shared<CountingHolder>();
    // Three tokens in a row, as a client refreshing; only the last one's expiry counts.
    for (auto at : {100ms, 150ms, 200ms})
        watch.watch("ana", inMs(at), holder);
    auto shortLived = std::make_shared<CountingHolder>();
    watch.watch("luis", inMs(20ms), shortLived);
    shortLived.reset(); // a session that ended is never poked, nor kept

    ASSERT_TRUE(holder->waitFor(1, 2s));
    EXPECT_FALSE(holder->waitFor(2, 400ms));
}

TEST(IdentityWatchTest, ARevokedAccountsHoldersArePokedAndNoOneElse)
{
    std::atomic<int> served{0};
    // Served only once every session is watched: a slow test thread must not miss them.
    std::atomic<bool> watching{false};
    IdentityWatch watch([&](std::int64_t& cursor) {
        if (cursor < 0 || served.load() > 0 || !watching.load()) {
            cursor = 0;
            return std::vector<AccountRevocation>{};
        }
        ++served;
        cursor = 2;
        return std::vector<AccountRevocation>{{"ana", true, 1}, {"beto", false, 2}};
    });
    watch.start();
    auto anaPhone = std::make_shared<CountingHolder>();
    auto anaLaptop = std::make_shared<CountingHolder>();
    auto beto = std::make_shared<CountingHolder>();
    auto luis = std::make_shared<CountingHolder>();
    watch.watch("ana", std::nullopt, anaPhone);
    watch.watch("ana", std::nullopt, anaLaptop);
    watch.watch("ana", std::nullopt, anaLaptop);
    watch.watch("beto", std::nullopt, beto);
    watch.watch("luis", std::nullopt, luis);
    watching = true;

    // A disable at once; a password change after its grace.
    EXPECT_TRUE(anaPhone->waitFor(1, 10s));
    EXPECT_TRUE(anaLaptop->waitFor(1, 10s));
    EXPECT_TRUE(beto->waitFor(1, 10s));
    EXPECT_EQ(anaLaptop->pokes(), 1);
    EXPECT_EQ(luis->pokes(), 0);
}

TEST(IdentityWatchTest, ARevocationRightAfterTheStartIsNotTakenForAnEarlierOne)
{
    std::mutex mutex;
    std::vector<AccountRevocation> made{{"beto", true, 1}}; // before the server started
    IdentityWatch watch([&](std::int64_t& cursor) {
        std::lock_guard lock(mutex);
        if (cursor < 0) {
            cursor = made.back().serial;
            return std::vector<AccountRevocation>{};
        }
        std::vector<AccountRevocation> after;
        std::copy_if(made.begin(), made.end(), std::back_inserter(after), [&](auto& r) { return r.serial > cursor; });
        if (!after.empty())
            cursor = after.back().serial;
        return after;
    });
    watch.start();
    auto ana = std::make_shared<CountingHolder>();
    auto beto = std::make_shared<CountingHolder>();
    watch.watch("ana", std::nullopt, ana);
    watch.watch("beto", std::nullopt, beto);
    {
        std::lock_guard lock(mutex);
        made.push_back({"ana", true, 2});
    }
    EXPECT_TRUE(ana->waitFor(1, 2s));
    EXPECT_EQ(beto->pokes(), 0);
}

} // namespace
} // namespace quorrel::test
