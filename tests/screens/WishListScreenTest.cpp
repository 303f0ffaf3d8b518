// The wish lists through the screens against a real server: one's own list, the checks of the
// editor, and the giver reading the receiver's list live from the group screen and the chat.
#include "GroupsFixture.h"

#include "backend/WishList.h"
#include "platform/links/Links.h"
#include "screens/items/ChatUI.h"
#include "screens/wishlist/WishListController.h"
#include "screens/wishlist/WishListView.h"
#include "screens/wishlist/WishUI.h"

#include <map>

namespace quorrel::test {
namespace {

using wishlist::WishListController;
using wishlist::WishUI;
namespace wishes = quorrel::backend::wishes;

// Gives each signed-in person a wish list controller on top of the group fixture, so several
// people can use their own screens within one test.
class WishListScreenTest : public GroupsFixture {
protected:
    // The controllers are built from each person's screen, manager, backend and messages, so they
    // go first, while the base fixture is still whole.
    ~WishListScreenTest() override { controllers.clear(); }

    // Signs the person in and only then builds the controller, which needs that person's manager
    // and backend. People who touch wish lists in a test must come from here, not straight from
    // SignedIn.
    Person& WithScreen(const QString& name)
    {
        Person& person = SignedIn(name);
        controllers[&person] = std::make_unique<WishListController>(WishListController::Companions{
            *person.screen.wishList, *person.manager, *person.backend, *person.messageController});
        return person;
    }

    static wishlist::WishListView& View(Person& person) { return *person.screen.wishList; }

    // Reads the texts the grid shows from top to bottom, not what is stored. Comparing it without
    // a wait therefore proves that the screen changed at once.
    static std::vector<QString> Rows(Person& person)
    {
        std::vector<QString> rows;
        auto& list = *View(person).GridWishes;
        for (int row = 0; row < list.count(); ++row)
            rows.push_back(list.itemAt<WishUI>(row)->TextWish->text());
        return rows;
    }

    // Fills the editor and saves.
    static void Type(Person& person, const QString& text, const QString& link = {}, const QString& price = {})
    {
        auto& view = View(person);
        // A failed ASSERT returns only from this helper, which is why it is void; the calling test
        // goes on after it.
        ASSERT_TRUE(view.PanelWishEditor->visible());
        view.IFWishText->setText(text);
        // Link and price are written even when left out, so they end up empty. An edit that should
        // keep them has to pass them again.
        view.IFWishLink->setText(link);
        view.IFWishPrice->setText(price);
        view.BtSaveWish->click();
    }

    // For wishes that must be accepted: the editor has to be closed after saving, and if it is
    // not, its own error text goes into the failure message. Wishes meant to be refused go through
    // Type directly.
    void Add(Person& person, const QString& text, const QString& link = {}, const QString& price = {})
    {
        View(person).BtAddWish->click();
        Type(person, text, link, price);
        ASSERT_FALSE(View(person).PanelWishEditor->visible()) << View(person).TextWishError->text().toStdString();
    }

    // The stored list of `owner` in the group, read as `reader`.
    std::vector<std::string> StoredTexts(Person& reader, const std::string& groupId, const Person& owner)
    {
        std::vector<std::string> texts;
        // The optional tells "no answer yet" from "an empty list", and the shared pointer keeps it
        // alive for the callback, even if a call came after this function had returned.
        auto result = std::make_shared<std::optional<std::vector<wishes::StoredWish>>>();
        auto handle = reader.backend->ListenForWishList(
            groupId, owner.id, [result](const std::vector<wishes::StoredWish>& list) { *result = list; }, {});
        waitFor([&] { return result->has_value(); }, "the stored list");
        // One answer is enough, so the listener is dropped and each call is a single fresh read.
        handle.detach();
        // The fallback keeps the loop defined if the wait ended without an answer; the caller then
        // gets an empty list.
        for (const auto& each : result->value_or(std::vector<wishes::StoredWish>{}))
            texts.push_back(each.wish.Text);
        return texts;
    }

    // Keyed by the address of the Person, so each person has one controller, which lives until the
    // fixture is destroyed.
    std::map<Person*, std::unique_ptr<WishListController>> controllers;
};

TEST_F(WishListScreenTest, MyListAddsEditsMovesAndRemovesWishes)
{
    Person& ana = WithScreen("Ana");
    Person& luis = WithScreen("Luis");
    const Group group = MakeGroup(ana, "Navidad", {&luis});
    OpenGroup(ana, "Navidad");
    auto& view = View(ana);
    ASSERT_TRUE(view.BtMyWishList->visible());
    EXPECT_FALSE(view.BtReceiverWishList->visible()); // no draw yet
    view.BtMyWishList->click();
    ASSERT_TRUE(view.PanelWishList->visible());
    EXPECT_EQ(view.TextWishListTitle->text(), "Mi lista de deseos");
    // The empty text is waited for, as the screen cannot know that the list is empty until the
    // first answer arrives.
    waitFor([&] { return view.TextWishListEmpty->visible(); }, "the empty list");
    EXPECT_TRUE(view.TextWishListEmpty->text().startsWith("Tu lista está vacía"));

    Add(ana, "Una bufanda roja", "https://www.tienda.example/bufanda", "20 €");
    // Shown at once, before the server answered.
    ASSERT_EQ(Rows(ana), std::vector<QString>{"Una bufanda roja"});
    auto* row = view.GridWishes->itemAt<WishUI>(0);
    EXPECT_EQ(row->TextWishHost->text(), "www.tienda.example");
    EXPECT_EQ(row->TextWishPrice->text(), "20 €");
    EXPECT_FALSE(view.TextWishListEmpty->visible());
    Add(ana, "Un libro");
    Add(ana, "Unos guantes");
    EXPECT_EQ(view.TextWishCount->text(), "3 de 50 deseos");
    // StoredTexts waits for an answer itself, so every round of this condition is a complete read
    // from the server. All three wishes are stored before the order is changed.
    waitFor([&] { return StoredTexts(ana, group.IdGroup, ana).size() == 3; }, "three stored");

    // Down from the top: the second place, in the stored list too.
    view.GridWishes->itemAt<WishUI>(0)->BtWishDown->click();
    EXPECT_EQ(Rows(ana), (std::vector<QString>{"Un libro", "Una bufanda roja", "Unos guantes"}));
    // The first row has no way up and the last no way down, so no click can move a wish past the
    // ends.
    EXPECT_FALSE(view.GridWishes->itemAt<WishUI>(0)->BtWishUp->visible());
    EXPECT_FALSE(view.GridWishes->itemAt<WishUI>(2)->BtWishDown->visible());
    waitFor([&] { return StoredTexts(ana, group.IdGroup, ana).front() == "Un libro"; }, "the new order stored");

    // Touching a wish shows it whole; its link opens with the platform's opener.
    std::vector<QString> opened;
    // The handler stands in for the platform's opener, so the test records the address and no
    // browser starts. The vector is declared before it and therefore outlives the handler that
    // writes to it.
    platform::links::ScopedOpenHandler opener([&](const QUrl& address) {
        opened.push_back(address.toString());
        return true;
    });
    // Place 1 holds the scarf since the move above.
    view.GridWishes->itemAt<WishUI>(1)->BtWish->click();
    ASSERT_TRUE(view.PanelWishDetail->visible());
    EXPECT_EQ(view.TextWishDetail->text(), "Una bufanda roja");
    EXPECT_EQ(view.BtOpenWishLink->label()->text(), "Abrir www.tienda.example");
    view.BtOpenWishLink->click();
    EXPECT_EQ(opened, std::vector<QString>{"https://www.tienda.example/bufanda"});

    // Edited from its detail, then removed.
    view.BtEditWish->click();
    Type(ana, "Una bufanda verde", "https://www.tienda.example/bufanda", "20 €");
    // The edited wish keeps its place; it is neither appended nor moved to the top.
    EXPECT_EQ(Rows(ana)[1], "Una bufanda verde");
    // The editor for an existing wish is reached through its detail, so the row is opened again to
    // get to the remove button.
    view.GridWishes->itemAt<WishUI>(1)->BtWish->click();
    view.BtEditWish->click();
    ASSERT_TRUE(view.BtRemoveWish->visible());
    view.BtRemoveWish->click();
    EXPECT_EQ(Rows(ana), (std::vector<QString>{"Un libro", "Unos guantes"}));
    waitFor(
        [&] {
            return StoredTexts(ana, group.IdGroup, ana) == std::vector<std::string>{"Un libro", "Unos guantes"};
        },
        "the removal stored");
    // Checked last, so it covers the adds, the move, the edit and the removal together.
    EXPECT_FALSE(ana.noticeShown(WishListController::kSaveFailedText));
}

TEST_F(WishListScreenTest, BeforeTheDrawEveryMemberReadsEveryMembersList)
{
    Person& ana = WithScreen("Ana");
    Person& luis = WithScreen("Luis");
    MakeGroup(ana, "Navidad", {&luis});
    OpenGroup(ana, "Navidad");
    View(ana).BtMyWishList->click();
    // Ana's wish is added before Luis opens the group, so he has to receive a list that already
    // exists.
    Add(ana, "Un pijama");

    OpenGroup(luis, "Navidad");
    auto& view = View(luis);
    view.BtMyWishList->click();
    // The group has two members and the grid one entry: the reader is not listed among the owners.
    waitFor([&] { return view.GridWishOwners->visible() && view.GridWishOwners->count() == 1; }, "the other members");
    auto* owner = view.GridWishOwners->itemAt<wishlist::WishOwnerUI>(0);
    EXPECT_EQ(owner->BtWishOwner->label()->text(), "Ana");
    owner->BtWishOwner->click();
    EXPECT_EQ(view.TextWishListTitle->text(), "Lista de deseos de Ana");
    // The title changes on the click, but the rows need an answer from the server, so only they
    // are waited for.
    waitFor([&] { return Rows(luis) == std::vector<QString>{"Un pijama"}; }, "Ana's list");
    EXPECT_FALSE(view.BtAddWish->visible());
}

TEST_F(WishListScreenTest, TheEditorRefusesBadWishesWithAClearTextAndALongOneShowsWholeInItsDetail)
{
    Person& ana = WithScreen("Ana");
    const Group group = MakeGroup(ana, "Navidad", {&WithScreen("Luis")});
    OpenGroup(ana, "Navidad");
    auto& view = View(ana);
    view.BtMyWishList->click();
    view.BtAddWish->click();

    struct Refused {
        QString text, link;
        const char* reason;
    };
    // One case for a missing text, two for links whose scheme is not accepted, and one for a text
    // of 201 characters. Each must show its own reason.
    for (const Refused& each :
         {Refused{"", "", wishes::kEmptyText}, Refused{"Un libro", "javascript:alert(1)", wishes::kBadLink},
          Refused{"Un libro", "ftp://tienda.example/libro", wishes::kBadLink},
          Refused{QString(201, QChar(u'a')), "", wishes::kTextTooLong}}) {
        // Type is used instead of Add because a refusal leaves the editor open. The next case is
        // typed into that same editor, which was opened once before the loop.
        Type(ana, each.text, each.link);
        EXPECT_TRUE(view.PanelWishEditor->visible());
        EXPECT_TRUE(view.TextWishError->visible());
        EXPECT_EQ(view.TextWishError->text(), QString::fromUtf8(each.reason));
    }
    // None of the four attempts may leave a row behind.
    EXPECT_TRUE(Rows(ana).empty());

    // The phrase has 36 characters, so five of them make 180 and the cut at 200 leaves them whole.
    // The last character is a space, which saving removes; that is why the detail is compared with
    // the trimmed text of 179.
    const QString longest = QStringLiteral("Una caja de acuarelas profesionales ").repeated(5).left(200);
    Type(ana, longest);
    ASSERT_FALSE(view.PanelWishEditor->visible());
    view.GridWishes->itemAt<WishUI>(0)->BtWish->click();
    EXPECT_EQ(view.TextWishDetail->text(), longest.trimmed());
    waitFor([&] { return StoredTexts(ana, group.IdGroup, ana).size() == 1; }, "the long wish stored");
}

TEST_F(WishListScreenTest, TheGiverReadsTheReceiversListLiveFromTheGroupScreenAndTheChat)
{
    Person& ana = WithScreen("Ana");
    Person& luis = WithScreen("Luis");
    Person& carla = WithScreen("Carla");
    const Group group = MakeGroup(ana, "Navidad", {&luis, &carla});
    Draw(ana, group.IdGroup);
    // The group is read again because the value returned by MakeGroup predates the draw and has no
    // pairings.
    const Group drawn = *StoredGroup(ana, group.IdGroup);
    std::map<std::string, Person*> byId{{ana.id, &ana}, {luis.id, &luis}, {carla.id, &carla}};
    Person* receiver = nullptr;
    // In a pairing, Secret is the giver and Visible the receiver. If Ana's pairing has Luis as
    // Visible, Luis is the receiver; in another run it may be Carla, so the rest of the test works
    // through the pointer and the name.
    for (const Pairing& pairing : drawn.Pairings)
        if (pairing.Secret == ana.id)
            receiver = byId.at(pairing.Visible);
    // Stops here if no pairing has Ana as its giver, since everything below dereferences the
    // pointer.
    ASSERT_TRUE(receiver);

    OpenGroup(ana, "Navidad");
    auto& view = View(ana);
    // The button depends on the pairings reaching Ana's screen, so it may appear some time after
    // the group opens.
    waitFor([&] { return view.BtReceiverWishList->visible(); }, "the receiver's entry");
    EXPECT_EQ(view.BtReceiverWishList->label()->text(), "Lista de deseos de " + receiver->name);
    view.BtReceiverWishList->click();
    ASSERT_TRUE(view.PanelWishList->visible());
    EXPECT_EQ(view.TextWishListTitle->text(), "Lista de deseos de " + receiver->name);
    waitFor([&] { return view.TextWishListEmpty->visible(); }, "the receiver's empty list");
    EXPECT_FALSE(view.BtAddWish->visible()); // another's list is read only

    // The receiver adds a wish while the giver looks: it appears at once.
    OpenGroup(*receiver, "Navidad");
    View(*receiver).BtMyWishList->click();
    Add(*receiver, "Un puzle de 1000 piezas");
    // Ana does nothing between opening the list and this check, so the row can only come from her
    // running listener.
    waitFor([&] { return Rows(ana) == std::vector<QString>{"Un puzle de 1000 piezas"}; }, "the live addition");
    EXPECT_FALSE(view.GridWishes->itemAt<WishUI>(0)->BtWishUp->visible());
    EXPECT_FALSE(view.GridWishes->itemAt<WishUI>(0)->BtWishDown->visible());

    // From the anonymous chat's header too; the receiver's own chat with the hidden giver offers none.
    view.BtBackWishList->click();
    EXPECT_FALSE(view.PanelWishList->visible());
    auto& slot = *ana.screen.groupScreen->InvisibleSlot;
    // The count is tested first, so the item is read only when it exists. The name at the end of
    // the text ties the chat to the receiver.
    waitFor([&] { return slot.count() == 1 && slot.itemAt<ChatUI>(0)->TextChat->text().endsWith(receiver->name); },
            "the giver's chat");
    slot.itemAt<ChatUI>(0)->Button->click();
    ASSERT_TRUE(ana.screen.chat->PanelMessages->visible());
    ASSERT_TRUE(view.BtChatWishList->visible());
    view.BtChatWishList->click();
    ASSERT_TRUE(view.PanelWishList->visible());
    // The list was closed and is opened by another route, so its rows are waited for again.
    waitFor([&] { return Rows(ana).size() == 1; }, "the list from the chat");

    // Now the other side of the same pairing: on the receiver's group screen the chat with the
    // giver sits in the visible slot.
    auto& visibleSlot = *receiver->screen.groupScreen->VisibleSlot;
    View(*receiver).BtBackWishList->click();
    // The button pointer is part of the condition because the next line clicks through it.
    waitFor([&] { return visibleSlot.count() == 1 && visibleSlot.itemAt<ChatUI>(0)->Button; }, "the receiver's chat");
    visibleSlot.itemAt<ChatUI>(0)->Button->click();
    EXPECT_FALSE(View(*receiver).BtChatWishList->visible());
}

} // namespace
} // namespace quorrel::test
