// A flood of sign-ups: password hashes run on their own bounded queue, so calls that need none
// (lookup, refresh, the database's token check) are answered at once, and what cannot be hashed
// soon is refused with the service's "too many attempts" error rather than left waiting.

#include "RawDatabaseClient.h"
#include "TestServer.h"

#include "server/net/client/RestClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace quorrel::test {
namespace {

using nlohmann::json;

TEST(SignInFloodTest, LookupsAndDatabaseSignInsDoNotWaitBehindQueuedHashes)
{
    TestServer server{TestAccess::Permissive};
    const TestAccount ana = server.createVerifiedAccount("ana@example.com", "secreto1");
    constexpr int kSignUps = 40;

    std::mutex mutex;
    std::condition_variable changed;
    int answered = 0;
    std::vector<std::string> outcomes;
    std::vector<std::thread> flood;
    for (int i = 0; i < kSignUps; ++i) {
        flood.emplace_back([&, i] {
            auto response = server::client::send(
                {"POST",
                 server.url() + "/identitytoolkit.googleapis.com/v1/accounts:signUp?key=k",
                 json{{"email", "p" + std::to_string(i) + "@example.com"}, {"password", "secreto1"}}.dump(),
                 {"Content-Type: application/json"}});
            auto body = json::parse(response.body, nullptr, false);
            std::lock_guard lock(mutex);
            outcomes.push_back(response.status == 200 ? "ok" : body["error"].value("message", "?").substr(0, 27));
            ++answered;
            changed.notify_all();
        });
    }
    {
        // Once one is answered, the others have long reached the server.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return answered > 0; });
    }
    auto lookup = server::client::send({"POST",
                                        server.url() + "/identitytoolkit.googleapis.com/v1/accounts:lookup?key=k",
                                        json{{"idToken", ana.idToken}}.dump(),
                                        {"Content-Type: application/json"}});
    RawDatabaseClient database(server.port());
    const bool databaseSignIn = database.authenticate(ana.idToken).value("s", "") == "ok";
    int pendingAfterLookup = 0;
    {
        std::lock_guard lock(mutex);
        pendingAfterLookup = kSignUps - answered;
    }
    for (auto& thread : flood)
        thread.join();

    EXPECT_EQ(lookup.status, 200) << lookup.body;
    EXPECT_TRUE(databaseSignIn);
    // With two hashing threads most sign-ups are still waiting; behind them the lookup would have
    // come last.
    EXPECT_GE(pendingAfterLookup, kSignUps / 4);
    for (const auto& outcome : outcomes)
        EXPECT_TRUE(outcome == "ok" || outcome == "TOO_MANY_ATTEMPTS_TRY_LATER") << outcome;
    EXPECT_GT(std::count(outcomes.begin(), outcomes.end(), "ok"), 0);
}

} // namespace
} // namespace quorrel::test
