// The chat list of the group screen: the three slots, titles, reports of other groups, opening a
// chat, back, the unread marks, and the own recipient.
#include "GroupsFixture.h"

#include "records/JsonForm.h"
#include "screens/items/ChatUI.h"

#include <algorithm>

namespace quorrel::test {
namespace {

using GroupType = Group::GroupType;

// Signs in three people for each test and checks the chat list mainly on Bea's group screen, with
// Ana as the usual maker of the group and of the draw. GlobalSlot takes the group chat, and
// VisibleSlot and InvisibleSlot take the two personal chats a draw brings. Chats and names arrive
// some time after a group is opened, so the tests wait for filled slots before reading rows. Where
// a chat must be ignored, the proof is a log line or a count and group state that stay as they
// were.
class ChatListTest : public GroupsFixture {
protected:
    void SetUp() override
    {
        // The addresses are kept for the whole test. The list of people holds pointers, so signing
        // in one more person does not move the earlier ones.
        ana = &SignedIn("Ana");
        bea = &SignedIn("Bea");
        carla = &SignedIn("Carla");
    }
    // Gives the titles in row order. A row can exist before its name is known and then yields an
    // empty string, so callers wait for a non-empty title as well as for the count.
    static QStringList Titles(const ui::ItemList& slot)
    {
        QStringList titles;
        for (int row = 0; row < slot.count(); ++row)
            titles << slot.itemAt<ChatUI>(row)->TextChat->text();
        return titles;
    }
    // Whom `giver` gives to in the stored draw.
    Person* RecipientOf(const Group& group, const Person& giver)
    {
        // In a pairing, Secret is the giver and Visible the one who receives. With Secret Bea and
        // Visible Ana, asking for Bea returns Ana. The result is null if the giver stands in no
        // pairing or the receiver is not signed in here.
        for (const Pairing& pairing : group.Pairings)
            if (pairing.Secret == giver.id)
                for (const auto& person : people)
                    if (person->id == pairing.Visible)
                        return person.get();
        return nullptr;
    }
    screens::GroupScreenView& Screen(Person& person) { return *person.screen.groupScreen; }
    // The group chat's row once the list is there: its mark, or "" when none is shown.
    QString GroupChatMark(Person& person)
    {
        // The count is tested before the title, since an empty slot has no entry 0 to index.
        auto& slot = *Screen(person).GlobalSlot;
        waitFor([&] { return slot.count() == 1 && !Titles(slot)[0].isEmpty(); }, "the group chat");
        // A hidden mark is reported as "" whatever its label still holds, so "" means that the
        // user sees no number.
        const auto* mark = slot.itemAt<ChatUI>(0)->TextUnread;
        return mark->visible() ? mark->text() : QString();
    }

    Person* ana = nullptr;
    Person* bea = nullptr;
    Person* carla = nullptr;
};

TEST_F(ChatListTest, BeforeTheDrawOnlyTheGroupChat)
{
    MakeGroup(*ana, "Navidad", {bea, carla});
    OpenGroup(*bea, "Navidad");
    waitFor([&] { return Screen(*bea).GlobalSlot->count() == 1 && !Titles(*Screen(*bea).GlobalSlot)[0].isEmpty(); },
            "the group chat");
    EXPECT_EQ(Titles(*Screen(*bea).GlobalSlot), QStringList{"CHAT DE GRUPO"});
    EXPECT_EQ(Screen(*bea).GlobalSlot->itemAt<ChatUI>(0)->ImageChat->picture().fileName(), QString("chat-group.svg"));
    // Without a draw the personal slots have no rows, and an empty slot has to be hidden, not just
    // blank.
    EXPECT_FALSE(Screen(*bea).VisibleSlot->visible());
    EXPECT_FALSE(Screen(*bea).InvisibleSlot->visible());
    EXPECT_EQ(bea->manager->GetCurrentGroup()->State, GroupType::abierto);

    // The own recipient before there is one: nothing shown, the menu stays open.
    Screen(*bea).BtMenuGroup->click();
    // Notices from opening the group are dropped, so the check below sees just what
    // ShowRaffleResult adds.
    bea->notices.clear();
    bea->manager->ShowRaffleResult();
    EXPECT_TRUE(bea->notices.empty());
    EXPECT_TRUE(bea->screen.menuGroup->PanelMenuGroup->visible());
}

TEST_F(ChatListTest, AfterTheDrawThreeSlotsByRoleAndTheOwnRecipient)
{
    const Group made = MakeGroup(*ana, "Navidad", {bea, carla});
    // Bea opens the group before the draw, so the personal chats have to reach a screen that is
    // already showing. Opening it afterwards would test an ordinary load instead.
    OpenGroup(*bea, "Navidad");
    waitFor([&] { return Screen(*bea).GlobalSlot->count() == 1; }, "the group chat");
    Draw(*ana, made.IdGroup);
    // The copy from MakeGroup predates the draw and has no pairings, so the group is read again
    // from the store.
    const Group drawn = *StoredGroup(*ana, made.IdGroup);
    // The draw may give Bea either Ana or Carla. The expected texts are therefore built from the
    // stored pairing, not from a fixed name.
    Person* recipient = RecipientOf(drawn, *bea);
    ASSERT_NE(recipient, nullptr);

    // The personal chats arrive on the open screen and close the group there.
    waitFor([&] { return Screen(*bea).VisibleSlot->count() == 1 && Screen(*bea).InvisibleSlot->count() == 1; },
            "both personal chats");
    EXPECT_TRUE(Screen(*bea).VisibleSlot->visible());
    EXPECT_TRUE(Screen(*bea).InvisibleSlot->visible());
    EXPECT_EQ(bea->manager->GetCurrentGroup()->State, GroupType::cerrado);
    EXPECT_EQ(Screen(*bea).ImageGroupState->picture().fileName(), QString("state-closed.svg"));
    EXPECT_TRUE(bea->screen.menuGroup->BtRaffleResult->visible());
    EXPECT_FALSE(bea->screen.menuGroup->BtLeaveGroup->visible());
    // This title names nobody, because Bea must not learn who gives to her. The title in the other
    // slot does name her recipient.
    EXPECT_EQ(Titles(*Screen(*bea).VisibleSlot), QStringList{"CHAT CON TU VELMORA"});
    // The row is counted before its name is there, so the title needs a wait of its own.
    waitFor([&] { return !Titles(*Screen(*bea).InvisibleSlot)[0].isEmpty(); }, "the receiver's name");
    EXPECT_EQ(Titles(*Screen(*bea).InvisibleSlot), QStringList{"CHAT ANÓNIMO CON " + recipient->name});
    // The picture shows Bea's own role in the chat: she receives in VisibleSlot and gives in
    // InvisibleSlot.
    EXPECT_EQ(Screen(*bea).VisibleSlot->itemAt<ChatUI>(0)->ImageChat->picture().fileName(),
              QString("chat-receiver.svg"));
    EXPECT_EQ(Screen(*bea).InvisibleSlot->itemAt<ChatUI>(0)->ImageChat->picture().fileName(),
              QString("chat-giver.svg"));

    Screen(*bea).BtMenuGroup->click();
    bea->screen.menuGroup->BtRaffleResult->click();
    EXPECT_TRUE(bea->noticeShown("Tienes que regalar a " + recipient->name));
    EXPECT_FALSE(bea->screen.menuGroup->PanelMenuGroup->visible());

    // The same chat reported again gives no second item.
    const Chat personal = Screen(*bea).InvisibleSlot->itemAt<ChatUI>(0)->chat();
    // The chat goes straight to the manager, with an id that the slot already lists. The count
    // must still be 1 when the call returns.
    bea->manager->InstantiateChat(personal);
    EXPECT_EQ(Screen(*bea).InvisibleSlot->count(), 1);
}

TEST_F(ChatListTest, AChatOfAGroupOpenedEarlierIsIgnored)
{
    const Group first = MakeGroup(*ana, "Primero", {bea, carla});
    MakeGroup(*ana, "Segundo", {bea, carla});
    OpenGroup(*bea, "Primero");
    waitFor([&] { return Screen(*bea).GlobalSlot->count() == 1; }, "the first group's chat");
    // A copy is taken while the first group is open, to be reported again once the second group's
    // screen has replaced it.
    const Chat earlier = Screen(*bea).GlobalSlot->itemAt<ChatUI>(0)->chat();
    Screen(*bea).BtBackGroup->click();
    OpenGroup(*bea, "Segundo");
    waitFor([&] { return Screen(*bea).GlobalSlot->count() == 1; }, "the second group's chat");

    // Bea's flag is false and the other member's is true, the form of a chat for InvisibleSlot.
    // Only its group id speaks against it, so an empty slot below shows that the group was
    // compared.
    Chat personal(earlier.IdChat + "p", first.IdGroup, {{bea->id, false}, {carla->id, true}}, "Personal");
    bea->manager->InstantiateChat(personal);
    bea->manager->InstantiateChat(earlier);
    EXPECT_EQ(Screen(*bea).GlobalSlot->count(), 1);
    EXPECT_EQ(Screen(*bea).InvisibleSlot->count(), 0);
    EXPECT_FALSE(Screen(*bea).InvisibleSlot->visible());
    // An accepted personal chat closes the open group, as the test after the draw shows. A state
    // still open means that the late chat did not touch the second group either.
    EXPECT_EQ(bea->manager->GetCurrentGroup()->State, GroupType::abierto);
    EXPECT_EQ(bea->manager->GetCurrentGroup()->GroupName, "Segundo");
}

TEST_F(ChatListTest, PersonalChatsMatchingNoPairOfTheUserAreIgnored)
{
    const Group made = MakeGroup(*ana, "Navidad", {bea, carla});
    Draw(*ana, made.IdGroup);
    const Group drawn = *StoredGroup(*ana, made.IdGroup);
    Person* recipient = RecipientOf(drawn, *bea);
    ASSERT_NE(recipient, nullptr);
    // This is the member Bea does not give to: Carla if the recipient is Ana, otherwise Ana. A
    // chat in which Bea gives to this person matches no pairing.
    Person* other = recipient == ana ? carla : ana;
    // Forgeries a member could store, listed before the draw's chats.
    const std::vector<Chat> forged{
        Chat("forged-receiver", made.IdGroup, {{bea->id, false}, {other->id, true}}, "Personal"),
        Chat("forged-flags", made.IdGroup, {{bea->id, true}, {recipient->id, false}}, "Personal"),
        Chat("forged-third", made.IdGroup, {{bea->id, false}, {recipient->id, true}, {other->id, true}}, "Personal"),
    };
    // The stored order becomes the group chat, the three forgeries, then the three personal chats
    // of the draw, seven ids in all. With the forgeries first, code that took the first chat of a
    // fitting form would show the wrong one.
    std::vector<std::string> chats{drawn.Chats.front()};
    for (const Chat& chat : forged) {
        // Each record is written before the group's list names it, so the list does not point to a
        // chat that is not stored yet.
        WriteAsOperator("chats/" + chat.IdChat, records::ToJsonValue(chat));
        chats.push_back(chat.IdChat);
    }
    // The first id is skipped because the group chat already heads the new list; copying from
    // begin() would list it twice.
    chats.insert(chats.end(), drawn.Chats.begin() + 1, drawn.Chats.end());
    WriteAsOperator("groups/" + made.IdGroup + "/Chats", chats);

    OpenGroup(*bea, "Navidad");
    auto& screen = Screen(*bea);
    waitFor(
        [&] {
            // The counts alone would not show that the forgeries were looked at. Each must have
            // left its own log line before the checks run.
            return screen.VisibleSlot->count() == 1 && screen.InvisibleSlot->count() == 1
                && logs.contains("forged-receiver of group") && logs.contains("forged-flags of group")
                && logs.contains("forged-third of group") && !Titles(*screen.InvisibleSlot)[0].isEmpty();
        },
        "the draw's chats and the forgeries ignored");
    // find returns end() for an id that is not in the draw's own list, so this fails if the row
    // shown is one of the forgeries.
    EXPECT_TRUE(
        drawn.Chats.end()
        != std::find(drawn.Chats.begin(), drawn.Chats.end(), screen.InvisibleSlot->itemAt<ChatUI>(0)->chat().IdChat));
    EXPECT_EQ(Titles(*screen.InvisibleSlot), QStringList{"CHAT ANÓNIMO CON " + recipient->name});
    screen.BtMenuGroup->click();
    bea->screen.menuGroup->BtRaffleResult->click();
    EXPECT_TRUE(bea->noticeShown("Tienes que regalar a " + recipient->name));
}

TEST_F(ChatListTest, OnlyTheGroupsOwnChatIsItsGroupChat)
{
    const Group made = MakeGroup(*ana, "Navidad", {bea, carla});
    // Bea belongs to this group too, so its chat is a real one that she may read. It is wrong here
    // just because it belongs to another group.
    const Group other = MakeGroup(*carla, "Otro", {bea});
    // Chats of type "All" a member could list after the group's own: one made for this group,
    // another group's chat, and one of a type the app does not know.
    const std::vector<Chat> forged{
        Chat("forged-second", made.IdGroup, {{bea->id, true}, {carla->id, true}}),
        Chat("forged-type", made.IdGroup, {{bea->id, true}, {carla->id, true}}, "Grupo"),
    };
    // The group's own chat stays first, followed by the two forgeries and the other group's chat,
    // four ids in all.
    std::vector<std::string> chats{made.Chats.front()};
    for (const Chat& chat : forged) {
        WriteAsOperator("chats/" + chat.IdChat, records::ToJsonValue(chat));
        chats.push_back(chat.IdChat);
    }
    chats.push_back(other.Chats.front());
    WriteAsOperator("groups/" + made.IdGroup + "/Chats", chats);

    OpenGroup(*bea, "Navidad");
    auto& screen = Screen(*bea);
    waitFor(
        [&] {
            // One row is there as soon as the first chat is taken. The three log lines prove that
            // the later ones were judged as well, so the checks cannot pass too early.
            return screen.GlobalSlot->count() == 1 && logs.contains("forged-second of group")
                && logs.contains("forged-type of group") && logs.contains(other.Chats.front() + " of group");
        },
        "the group's own chat, the others ignored");
    EXPECT_EQ(screen.GlobalSlot->itemAt<ChatUI>(0)->chat().IdChat, made.Chats.front());
    EXPECT_FALSE(screen.VisibleSlot->visible());
    EXPECT_FALSE(screen.InvisibleSlot->visible());
    // None of the ignored chats may count as a personal chat, since that would close a group that
    // has had no draw.
    EXPECT_EQ(bea->manager->GetCurrentGroup()->State, GroupType::abierto);
}

TEST_F(ChatListTest, OpeningAChatTitlesItByRoleAndBackRebuildsTheList)
{
    const Group made = MakeGroup(*ana, "Navidad", {bea, carla});
    Draw(*ana, made.IdGroup);
    OpenGroup(*bea, "Navidad");
    auto& screen = Screen(*bea);
    waitFor(
        [&] {
            return screen.GlobalSlot->count() == 1 && screen.VisibleSlot->count() == 1
                && screen.InvisibleSlot->count() == 1 && !Titles(*screen.InvisibleSlot)[0].isEmpty();
        },
        "three chats");
    // The slots outlive the loop but their rows are rebuilt on every return, so the slot is kept
    // here and row 0 is fetched anew each time.
    struct Opening {
        ui::ItemList* slot;
        QString title;
    };
    for (const Opening& opening :
         {Opening{screen.GlobalSlot, "Navidad - CHAT DE GRUPO"}, Opening{screen.VisibleSlot, "Navidad - ERES VISIBLE"},
          Opening{screen.InvisibleSlot, "Navidad - ERES INVISIBLE"}}) {
        logs.clear();
        opening.slot->itemAt<ChatUI>(0)->Button->click();
        // The row is read again after the click, so opening a chat must leave the list's rows in
        // place.
        EXPECT_TRUE(logs.has("Manager - ClickChat:" + opening.slot->itemAt<ChatUI>(0)->chat().IdChat));
        // The open chat is titled with the group's name and the user's role, not with the row's
        // title: the row naming the recipient opens as "Navidad - ERES INVISIBLE".
        EXPECT_EQ(bea->screen.chat->TextChatName->text(), opening.title);
        EXPECT_TRUE(bea->screen.chat->PanelMessages->visible());
        EXPECT_FALSE(screen.PanelChats->visible());
        EXPECT_FALSE(bea->screen.home->PanelGroups->visible());

        // Back: the same group's screen, its chat list emptied and reported anew.
        logs.clear();
        bea->screen.chat->BtBackMessages->click();
        EXPECT_TRUE(screen.PanelChats->visible());
        EXPECT_FALSE(bea->screen.chat->PanelMessages->visible());
        // The logged state is the closed one, so going back keeps what the draw did to the group.
        EXPECT_TRUE(logs.has("Manager - ClickGroup:" + made.IdGroup + ",cerrado"));
        // The next round clicks row 0 of another slot, so it must not start until all three slots
        // are filled again.
        waitFor(
            [&] {
                return screen.GlobalSlot->count() == 1 && screen.VisibleSlot->count() == 1
                    && screen.InvisibleSlot->count() == 1 && !Titles(*screen.InvisibleSlot)[0].isEmpty();
            },
            "the chats reported again");
    }
}

TEST_F(ChatListTest, UnreadMarksCountWhatArrivedSinceTheChatWasLastOpenHere)
{
    const Group made = MakeGroup(*ana, "Navidad", {bea, carla});
    const std::string groupChat = made.Chats.at(0);
    // Two messages by two senders, neither of them Bea, give the mark "2" below.
    SendText(*ana, groupChat);
    SendText(*carla, groupChat);
    OpenGroup(*bea, "Navidad");
    EXPECT_EQ(GroupChatMark(*bea), "2") << "a chat never opened here counts what it lists";

    // Opened, it is read; back on the list the mark is gone, until another message comes.
    Screen(*bea).GlobalSlot->itemAt<ChatUI>(0)->Button->click();
    bea->screen.chat->BtBackMessages->click();
    EXPECT_EQ(GroupChatMark(*bea), "");
    // The chat now lists three messages, two of them read when Bea opened it, so the mark must be
    // "1" and not "3".
    SendText(*ana, groupChat);
    bea->screen.groupScreen->BtBackGroup->click();
    OpenGroup(*bea, "Navidad");
    EXPECT_EQ(GroupChatMark(*bea), "1");
    EXPECT_TRUE(bea->backend->Unread().Flush());
}

} // namespace
} // namespace quorrel::test
