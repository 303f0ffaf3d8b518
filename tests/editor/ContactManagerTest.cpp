// Contact lookups: a failed query is asked again after growing pauses, up to 99 attempts; a
// definite "nobody has this number" is final at once.
#include "GroupsFixture.h"

#include "editor/ContactManager.h"
#include "platform/clock/Detached.h"
#include "platform/clock/Lifetime.h"

#include <memory>

namespace quorrel::test {
namespace {

using editor::ContactManager;

// Counts the tries in the captured log, where each one leaves a line that starts with "Intento
// GetUser:". The tally runs from the last logs.clear(), so a test clears the capture just before
// it starts its lookup.
std::size_t attempts(const log::Capture& logs)
{
    const auto lines = logs.lines();
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [](const auto& line) { return line.text.starts_with("Intento GetUser:"); }));
}

// What a test sees of a running lookup. The detached routine writes into it by reference, so it
// must outlive that routine; `runs` lets the test end the run from outside.
struct Lookup {
    clock::SupersedeCounter runs;
    bool done = false;
    bool unwound = false; // the manager went away meanwhile
    std::optional<std::vector<Beans::AppContact>> found;
};

// Ends in one of two ways: with an answer it fills `found` and then sets `done`, and when the
// manager is destroyed under it, it sets just `unwound`. Another exception leaves the routine and
// reaches the failure handler given to startDetached.
QCoro::Task<> collect(ContactManager& contacts, Lookup& lookup)
{
    try {
        lookup.found = co_await contacts.GetContacts(lookup.runs.next());
        lookup.done = true;
    } catch (const clock::OwnerGone&) {
        lookup.unwound = true;
    }
}

class ContactManagerTest : public GroupsFixture {};

TEST_F(ContactManagerTest, NobodyWithTheNumberIsFinalAtOnce)
{
    Person& ana = SignedIn("Ana");
    ContactManager contacts(*ana.backend, clock, {{"Nadie", "+34699999999"}});
    logs.clear();
    Lookup lookup;
    clock::startDetached(collect(contacts, lookup), "GetContacts", [] { ADD_FAILURE() << "the lookup failed"; });
    waitFor([&] { return lookup.done; }, "the lookup");
    ASSERT_TRUE(lookup.found.has_value());
    EXPECT_TRUE(lookup.found->empty());
    EXPECT_EQ(attempts(logs), 1u);
}

// A backend that never connected: every query fails.
class OfflineContactsTest : public ContactManagerTest {
protected:
    OfflineContactsTest()
    {
        backend::BackendSettings settings;
        settings.serverUrl = QUrl(QString::fromStdString(server.url()));
        settings.dataFolder = folder.filePath("offline").toStdString();
        offline = std::make_unique<FirebaseController>(settings);
    }
    std::unique_ptr<FirebaseController> offline;
};

TEST_F(OfflineContactsTest, AFailedQueryIsRetriedWithGrowingPausesUpTo99Attempts)
{
    ContactManager contacts(*offline, clock, {{"Bruno", "+34611111111"}});
    logs.clear();
    Lookup lookup;
    clock::startDetached(collect(contacts, lookup), "GetContacts", [] { ADD_FAILURE() << "the lookup failed"; });
    EXPECT_EQ(attempts(logs), 1u);
    // The two steps straddle the first pause: 0.9 of it must bring no second query, and 0.9 + 0.2
    // = 1.1 of it must bring exactly one.
    clock.advance(ContactManager::kFirstPauseSeconds * 0.9);
    EXPECT_EQ(attempts(logs), 1u); // it waits before asking again
    clock.advance(ContactManager::kFirstPauseSeconds * 0.2);
    EXPECT_EQ(attempts(logs), 2u);
    // Each step is as long as the longest pause, so 400 steps leave ample room for the 98 pauses
    // between 99 attempts. The bound keeps a lookup that doesn't finish from hanging the test.
    for (int step = 0; step < 400 && !lookup.done; ++step)
        clock.advance(ContactManager::kMaxPauseSeconds);
    ASSERT_TRUE(lookup.found.has_value());
    EXPECT_TRUE(lookup.found->empty());
    EXPECT_EQ(attempts(logs), 99u);
    EXPECT_TRUE(logs.has("Intento GetUser:99"));
}

TEST_F(OfflineContactsTest, AStaleRunAsksNothingMore)
{
    ContactManager contacts(*offline, clock, {{"Bruno", "+34611111111"}, {"Carla", "+34622222222"}});
    logs.clear();
    Lookup lookup;
    clock::startDetached(collect(contacts, lookup), "GetContacts", [] { ADD_FAILURE() << "the lookup failed"; });
    EXPECT_EQ(attempts(logs), 1u);
    // The run is ended during its first pause. Ten longest pauses then pass, enough for a retry of
    // Bruno or a first query for Carla to show up in the count.
    lookup.runs.endAll();
    clock.advance(ContactManager::kMaxPauseSeconds * 10);
    EXPECT_TRUE(lookup.done);
    EXPECT_FALSE(lookup.found.has_value()) << "a stopped run has no answer";
    EXPECT_EQ(attempts(logs), 1u);
}

TEST_F(ContactManagerTest, AManagerGoneWhileItsQueryRunsIsNotTouched)
{
    Person& ana = SignedIn("Ana");
    auto contacts = std::make_unique<ContactManager>(
        *ana.backend, clock, std::vector<Beans::PhoneContact>{{"Nadie", "+34699999999"}, {"Otro", "+34698888888"}});
    Lookup lookup;
    clock::startDetached(collect(*contacts, lookup), "GetContacts", [] { ADD_FAILURE() << "the lookup failed"; });
    contacts.reset(); // the first query is on its way
    // Waiting for either flag lets a routine that wrongly ran to its end fail on the next line
    // with its message, instead of as a timeout. The second contact gives it a reason to go back
    // to the manager after the first answer.
    waitFor([&] { return lookup.unwound || lookup.done; }, "the query's answer");
    EXPECT_TRUE(lookup.unwound) << "the routine went on into the destroyed manager";
}

} // namespace
} // namespace quorrel::test
