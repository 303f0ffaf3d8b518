// Wish lists as stored and as followed: the stored form, two devices at once, a list followed
// live, offline edits, a leaver's list, and how a typed wish is checked.
#include "BackendFixture.h"

#include "backend/WishList.h"
#include "records/JsonForm.h"

namespace quorrel::test {
namespace {

namespace wishes = quorrel::backend::wishes;
using wishes::StoredWish;

// Turns the controller's callbacks into calls that a test can wait for, and keeps its listeners
// until the fixture is destroyed.
class WishListsTest : public BackendTest {
protected:
    // Writes one wish of the signed-in user of `backend` and waits for the server's answer.
    bool Save(FirebaseController& backend, const std::string& groupId, const std::string& key, const WishItem& wish)
    {
        // Shared with the callback, which may still run after this function has stopped waiting.
        // The optional separates "no answer yet" from an answer of false.
        auto outcome = std::make_shared<std::optional<bool>>();
        backend.SaveWish(groupId, key, wish, [outcome](bool stored) { *outcome = stored; });
        EXPECT_TRUE(WaitFor([&] { return outcome->has_value(); })) << "the save never ended";
        // Also false when no answer came; the expectation above has already recorded that as a
        // failure.
        return outcome->value_or(false);
    }

    // What a listener of `backend` on the list last reported, and how often it reported.
    struct Followed {
        std::vector<StoredWish> wishes;
        // Counts a report of an empty list too, which is how a test knows that the listener is
        // working before anything is written.
        int reports = 0;
    };
    std::shared_ptr<Followed> Follow(FirebaseController& backend, const std::string& groupId, const std::string& userId)
    {
        // Owned jointly by the test and the listener's callback, so a late report still has
        // somewhere to go.
        auto followed = std::make_shared<Followed>();
        _listeners.push_back(backend.ListenForWishList(
            groupId, userId,
            [followed](const std::vector<StoredWish>& wishes) {
                // Each report carries the whole list, so it replaces the previous one and is not
                // added to it.
                followed->wishes = wishes;
                ++followed->reports;
            },
            [](const FirebaseController::BackendError& error) { ADD_FAILURE() << error.message; }));
        return followed;
    }

    // Keeps the order of the report, so comparing the result checks the sorting as well as the
    // content.
    static std::vector<std::string> Texts(const std::vector<StoredWish>& list)
    {
        std::vector<std::string> texts;
        for (const StoredWish& each : list)
            texts.push_back(each.wish.Text);
        return texts;
    }

    std::vector<tree::ListenerHandle> _listeners;
};

TEST_F(WishListsTest, AWishIsStoredInItsOwnFormAndAnotherMemberFollowsTheListLive)
{
    Person& ana = SignedIn("Ana");
    Person& luis = SignedIn("Luis");
    const Group group = CreateGroup({&ana, &luis});
    auto followed = Follow(*luis.backend, group.IdGroup, ana.id());
    // Waits for the first report of the still empty list, so whatever follows can only come from
    // live changes.
    ASSERT_TRUE(WaitFor([&] { return followed->reports == 1; }));
    EXPECT_TRUE(followed->wishes.empty());

    // The key is made before the save and kept by the caller, which needs it again to edit or
    // remove the same wish.
    const std::string scarf = ana.backend->NewWishKey(group.IdGroup);
    ASSERT_TRUE(Save(*ana.backend, group.IdGroup, scarf, {"Una bufanda roja", "https://tienda.example/b", "20 €", 1}));
    const auto stored = Stored("wishlists/" + group.IdGroup + "/" + ana.id() + "/" + scarf);
    ASSERT_TRUE(stored);
    // Exactly these four fields, in this order.
    EXPECT_EQ(records::ToJson(records::WishItemFromJsonValue(*stored)),
              R"({"Text":"Una bufanda roja","Link":"https://tienda.example/b","Price":"20 €","Order":1})");
    // The comparison above passes through a WishItem, which could hide an additional field; the
    // size of the raw value cannot.
    EXPECT_EQ(stored->size(), 4u);
    ASSERT_TRUE(WaitFor([&] { return followed->wishes.size() == 1; }));

    // A wish added first in order, an edit and a removal each reach the follower.
    const std::string book = ana.backend->NewWishKey(group.IdGroup);
    // Created second but with Order 0 against the scarf's 1, so it must be listed first: the order
    // comes from the field, not from the time of writing.
    ASSERT_TRUE(Save(*ana.backend, group.IdGroup, book, {"Un libro", "", "", 0}));
    ASSERT_TRUE(WaitFor([&] {
        return Texts(followed->wishes) == std::vector<std::string>{"Un libro", "Una bufanda roja"};
    }));
    // Saving under an existing key replaces that wish, so the list keeps its length.
    ASSERT_TRUE(Save(*ana.backend, group.IdGroup, book, {"Un libro de cocina", "", "", 0}));
    ASSERT_TRUE(WaitFor([&] { return followed->wishes.front().wish.Text == "Un libro de cocina"; }));
    auto removed = std::make_shared<std::optional<bool>>();
    ana.backend->RemoveWish(group.IdGroup, scarf, [removed](bool done) { *removed = done; });
    // The follower's report and the answer to the removal are awaited separately, as nothing here
    // fixes which comes first.
    ASSERT_TRUE(WaitFor([&] { return Texts(followed->wishes) == std::vector<std::string>{"Un libro de cocina"}; }));
    ASSERT_TRUE(WaitFor([&] { return removed->has_value(); }));
    EXPECT_EQ(*removed, true);
}

TEST_F(WishListsTest, TwoDevicesKeepBothAdditionsAndTheLastWriteOfOneWishWins)
{
    Person& ana = SignedIn("Ana");
    // Both devices belong to Ana, so they write to the same list.
    FirebaseController& tablet = SecondDevice(ana);
    const Group group = CreateGroup({&ana, &SignedIn("Luis")});
    // Each device makes its key without asking the other. The keys must differ, or one addition
    // would overwrite the other.
    const std::string fromPhone = ana.backend->NewWishKey(group.IdGroup);
    const std::string fromTablet = tablet.NewWishKey(group.IdGroup);
    // Both at once, before either is answered.
    auto answers = std::make_shared<int>(0);
    // Calls SaveWish directly, because Save would wait for the first answer before the second
    // write left.
    ana.backend->SaveWish(group.IdGroup, fromPhone, {"Guantes", "", "", 0}, [answers](bool) { ++*answers; });
    tablet.SaveWish(group.IdGroup, fromTablet, {"Un gorro", "", "", 0}, [answers](bool) { ++*answers; });
    ASSERT_TRUE(WaitFor([&] { return *answers == 2; }));
    ASSERT_TRUE(Save(*ana.backend, group.IdGroup, fromPhone, {"Guantes de lana", "", "", 0}));
    // The tablet writes under the phone's key. Save has waited for the phone's own edit to be
    // answered, so it is clear which write is the last.
    ASSERT_TRUE(Save(tablet, group.IdGroup, fromPhone, {"Guantes de piel", "", "", 0}));

    const auto list = Stored("wishlists/" + group.IdGroup + "/" + ana.id());
    ASSERT_TRUE(list);
    // Parsed as well as looked up by key, to show that both entries are complete enough to be read
    // as wishes.
    const auto stored = wishes::WishesFromTree(*list, "test");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(list->at(fromPhone).at("Text"), "Guantes de piel");
    EXPECT_EQ(list->at(fromTablet).at("Text"), "Un gorro");
}

TEST_F(WishListsTest, EditsMadeOfflineGoOutWhenTheConnectionReturns)
{
    Person& ana = SignedIn("Ana");
    const Group group = CreateGroup({&ana, &SignedIn("Luis")});
    const std::string key = ana.backend->NewWishKey(group.IdGroup);
    _server->stop();
    auto outcome = std::make_shared<std::optional<bool>>();
    // Not done through Save, which would record a failure when no answer comes while the server is
    // down.
    ana.backend->SaveWish(group.IdGroup, key, {"Calcetines", "", "", 0}, [outcome](bool stored) { *outcome = stored; });
    // A wait that must run out: for 300 ms the edit has to stay pending, neither confirmed nor
    // reported as failed.
    EXPECT_FALSE(WaitFor([&] { return outcome->has_value(); }, std::chrono::milliseconds(300)));
    _server->restart();
    ASSERT_TRUE(WaitFor([&] { return outcome->has_value(); }));
    // The answer belongs to the call made offline; the test itself never sends the wish again.
    EXPECT_EQ(*outcome, true);
    EXPECT_TRUE(Stored("wishlists/" + group.IdGroup + "/" + ana.id() + "/" + key));
}

TEST_F(WishListsTest, ALeaverTakesTheirListAlongAndTheOthersKeepTheirs)
{
    Person& ana = SignedIn("Ana");
    Person& luis = SignedIn("Luis");
    // With three members, two remain after Luis leaves, so the group still has others whose lists
    // must be kept.
    const Group group = CreateGroup({&ana, &luis, &SignedIn("Carla")});
    ASSERT_TRUE(Save(*ana.backend, group.IdGroup, ana.backend->NewWishKey(group.IdGroup), {"Un puzle", "", "", 0}));
    ASSERT_TRUE(Save(*luis.backend, group.IdGroup, luis.backend->NewWishKey(group.IdGroup), {"Una taza", "", "", 0}));
    ASSERT_EQ(Leave(*luis.backend, luis.backend->userApp, group), true);
    EXPECT_FALSE(Stored("wishlists/" + group.IdGroup + "/" + luis.id()));
    EXPECT_TRUE(Stored("wishlists/" + group.IdGroup + "/" + ana.id()));
}

// Each row is what was typed, the refusal expected and, if accepted, the link as it should be
// kept.
TEST(WishCheckTest, ATypedWishIsTrimmedAndOnlyWebLinksPass)
{
    struct Case {
        QString text, link, price;
        std::string refusal; // empty: accepted
        std::string storedLink;
    };
    // ñ is one QChar but two bytes in UTF-8, so accepting this row shows that the limit counts
    // characters and not bytes.
    const QString longest(wishes::kMaxTextLength, QChar(u'ñ'));
    // Accepted links are trimmed and their host is put in lower case. Refusals cover other
    // schemes, a missing scheme, a missing host and a link of 23 + 3000 characters; a price of 41
    // characters is refused too.
    const std::vector<Case> cases = {
        {"  Un libro  ", "", "", "", ""},
        {"Un libro", " https://Tienda.Example/libro?id=1 ", "15 €", "", "https://tienda.example/libro?id=1"},
        {"Un libro", "http://tienda.example", "", "", "http://tienda.example"},
        {"   ", "", "", wishes::kEmptyText, ""},
        {longest, "", "", "", ""},
        {longest + "x", "", "", wishes::kTextTooLong, ""},
        {"Un libro", "", QString(41, QChar(u'1')), wishes::kPriceTooLong, ""},
        {"Un libro", "javascript:alert(1)", "", wishes::kBadLink, ""},
        {"Un libro", "file:///etc/passwd", "", wishes::kBadLink, ""},
        {"Un libro", "ftp://tienda.example", "", wishes::kBadLink, ""},
        {"Un libro", "tienda.example/libro", "", wishes::kBadLink, ""},
        {"Un libro", "https://", "", wishes::kBadLink, ""},
        {"Un libro", "https://tienda.example/" + QString(3000, QChar(u'a')), "", wishes::kBadLink, ""},
    };
    for (const Case& each : cases) {
        // Shortened so that the rows with very long input do not flood the failure message.
        SCOPED_TRACE(each.text.left(20).toStdString() + " | " + each.link.left(40).toStdString());
        const wishes::WishCheck checked = wishes::CheckWish(each.text, each.link, each.price);
        EXPECT_EQ(checked.refusal, each.refusal);
        // There is a wish exactly when there is no refusal, so a caller may test either one.
        EXPECT_EQ(checked.wish.has_value(), each.refusal.empty());
        if (checked.wish) {
            EXPECT_EQ(checked.wish->Text, each.text.trimmed().toStdString());
            EXPECT_EQ(checked.wish->Link, each.storedLink);
        }
    }
    EXPECT_EQ(wishes::LinkHost("https://www.tienda.example/a/b?c=d"), "www.tienda.example");
}

TEST(WishCheckTest, AListIsReadInOrderAndAnUnreadableWishIsLeftOut)
{
    // "c" has a number as its Text and must be dropped, while "d" merely lacks Link and Price and
    // must still be read.
    const auto list = nlohmann::json::parse(R"({
        "b": {"Text": "Segundo", "Link": "", "Price": "", "Order": 1},
        "c": {"Text": 7, "Order": 0},
        "a": {"Text": "Tercero", "Link": "", "Price": "", "Order": 1},
        "d": {"Text": "Primero", "Order": 0}
    })");
    const auto read = wishes::WishesFromTree(list, "test");
    ASSERT_EQ(read.size(), 3u);
    // Order 0 puts "d" first although its key is the last; "a" and "b" share Order 1.
    EXPECT_EQ(read[0].key, "d");
    EXPECT_EQ(read[1].key, "a"); // equal Orders by key
    EXPECT_EQ(read[2].key, "b");
}

} // namespace
} // namespace quorrel::test
