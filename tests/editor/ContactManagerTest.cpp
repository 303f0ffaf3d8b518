// Contact lookups: a failed query is asked again after growing pauses, up to 99 attempts; a
// definite "nobody has this number" is final at once.
#include "GroupsFixture.h"

#include "editor/ContactManager.h"
#include "platform/clock/Detached.h"

namespace quorrel::test {
namespace {

using editor::ContactManager;

// Counts queries by the log line written for each, so the tests depend on that line's prefix.
// Clear the log before the lookup to count only its own attempts.
std::size_t attempts(const log::Capture& logs)
{
    const auto lines = logs.lines();
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [](const auto& line) { return line.text.starts_with("Intento GetUser:"); }));
}

// Both references must outlive the coroutine, which runs detached. found stays empty until the
// lookup ends, so it also serves as the completion signal, even when the resulting list has no
// contacts.
QCoro::Task<> collect(ContactManager& contacts, std::optional<std::vector<Beans::AppContact>>& found)
{
    found = co_await contacts.GetContacts();
}

class ContactManagerTest : public GroupsFixture {};

TEST_F(ContactManagerTest, NobodyWithTheNumberIsFinalAtOnce)
{
    Person& ana = SignedIn("Ana");
    ContactManager contacts(*ana.backend, clock, {{"Nadie", "+34699999999"}});
    logs.clear();
    std::optional<std::vector<Beans::AppContact>> found;
    clock::startDetached(collect(contacts, found), "GetContacts");
    waitFor([&] { return found.has_value(); }, "the lookup");
    EXPECT_TRUE(found->empty());
    EXPECT_EQ(attempts(logs), 1u);
}

TEST_F(ContactManagerTest, AFailedQueryIsRetriedWithGrowingPausesUpTo99Attempts)
{
    // A backend that never connected: every query fails.
    backend::BackendSettings settings;
    settings.serverUrl = QUrl(QString::fromStdString(server.url()));
    // The offline controller gets a data folder of its own.
    settings.dataFolder = folder.filePath("offline").toStdString();
    FirebaseController offline(settings);
    ContactManager contacts(offline, clock, {{"Bruno", "+34611111111"}});
    logs.clear();
    std::optional<std::vector<Beans::AppContact>> found;
    clock::startDetached(collect(contacts, found), "GetContacts");
    // The first query goes out as soon as the lookup starts, before the clock moves.
    EXPECT_EQ(attempts(logs), 1u);
    clock.advance(ContactManager::kFirstPauseSeconds * 0.9);
    EXPECT_EQ(attempts(logs), 1u); // it waits before asking again
    // 0.9 + 0.2 takes the clock to 1.1 times the first pause, just past the second attempt. The
    // count stays at 2 because the next pause has not run out.
    clock.advance(ContactManager::kFirstPauseSeconds * 0.2);
    EXPECT_EQ(attempts(logs), 2u);
    // 99 attempts have 98 pauses between them, so 400 steps of the longest pause are ample. The
    // bound makes a lookup that never ends fail at the assertion below instead of hanging.
    for (int step = 0; step < 400 && !found; ++step)
        clock.advance(ContactManager::kMaxPauseSeconds);
    ASSERT_TRUE(found.has_value());
    // Once the attempts run out, the lookup still completes, with an empty list for the contact it
    // could not resolve.
    EXPECT_TRUE(found->empty());
    EXPECT_EQ(attempts(logs), 99u);
    EXPECT_TRUE(logs.has("Intento GetUser:99"));
}

} // namespace
} // namespace quorrel::test
