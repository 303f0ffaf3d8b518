// The draw screens: the draw's outcome, the pairs panel, publishing.
#include "GroupsFixture.h"

#include "platform/clock/Detached.h"
#include "screens/items/GroupUI.h"
#include "screens/items/PairingUI.h"

#include <algorithm>

namespace quorrel::test {
namespace {

using GroupType = Group::GroupType;

// Runs the draw and its publication from Ana's menu and compares what the screens show with what
// is stored. An action goes from the menu to the confirmation and is answered later, so the tests
// wait for a notice, a log line or a text before they check. ListedPairs reads the panel and
// StoredPairs the record, both as giver and receiver names in order, so the two can be compared
// directly. Timed texts follow the fixture's clock, which the tests advance by hand.
class DrawScreenTest : public GroupsFixture {
protected:
    void SetUp() override
    {
        ana = &SignedIn("Ana");
        bea = &SignedIn("Bea");
    }
    // Reads the rows from top to bottom, giver first. The labels are found by their object names,
    // so renaming them in PairingUI breaks this helper.
    std::vector<std::pair<QString, QString>> ListedPairs()
    {
        std::vector<std::pair<QString, QString>> pairs;
        auto& grid = *ana->screen.raffleResult->_gridPairings;
        for (int row = 0; row < grid.count(); ++row) {
            auto* item = grid.itemAt<PairingUI>(row);
            pairs.emplace_back(item->findChild<ui::Text*>("_playerSecretText")->text(),
                               item->findChild<ui::Text*>("_playerVisibleText")->text());
        }
        return pairs;
    }
    // The id must be that of a stored group, since the result is used without a test. The stored
    // order is kept because the panel has to show the same one.
    std::vector<std::pair<QString, QString>> StoredPairs(const std::string& idGroup)
    {
        std::vector<std::pair<QString, QString>> pairs;
        const auto stored = StoredGroup(*ana, idGroup);
        for (const Pairing& pairing : stored->Pairings)
            pairs.emplace_back(NameOf(pairing.Secret), NameOf(pairing.Visible));
        return pairs;
    }
    // Returns an empty string for an id that belongs to nobody signed in here, so each member of a
    // drawn group must come from SignedIn.
    QString NameOf(const std::string& id)
    {
        for (const auto& person : people)
            if (person->id == id)
                return person->name;
        return {};
    }

    Person* ana = nullptr;
    Person* bea = nullptr;
};

TEST_F(DrawScreenTest, ADrawOfTwoShowsItsFailureForOneAndAHalfSeconds)
{
    // The maker counts as a member, so this group has two people, one short of the three a draw
    // needs.
    const Group group = MakeGroup(*ana, "Pareja", {bea});
    OpenGroup(*ana, "Pareja");
    ana->screen.groupScreen->BtMenuGroup->click();
    ana->screen.menuGroup->BtRaffle->click();
    EXPECT_FALSE(ana->screen.menuGroup->PanelMenuGroup->visible());
    ana->screen.confirmation->BtConfirm->click();
    auto& text = *ana->screen.groupScreen->_raffleResultText;
    waitFor([&] { return !text.text().isEmpty(); }, "the draw's answer");
    EXPECT_EQ(text.text(), QString("El grupo debe tener más de 2 personas"));
    EXPECT_FALSE(ana->noticeShown("¡Sorteo completado!"));
    // 1.4 seconds is just inside the time the text stays and the next 0.1 reaches its end at 1.5,
    // so the two steps fix the limit from both sides.
    clock.advance(1.4);
    EXPECT_FALSE(text.text().isEmpty());
    clock.advance(0.1);
    EXPECT_TRUE(text.text().isEmpty());
    // The refusal must leave both the stored group and the manager's copy open.
    EXPECT_EQ(StoredGroup(*ana, group.IdGroup)->State, GroupType::abierto);
    EXPECT_EQ(ana->manager->GetCurrentGroup()->State, GroupType::abierto);
}

TEST_F(DrawScreenTest, ADrawClosesTheGroupAndThePairsShowInTheirOrderOncePublished)
{
    Person& carla = SignedIn("Carla");
    Person& dani = SignedIn("Dani");
    // Ana and three others make four members, hence the four pairs expected further down.
    const Group group = MakeGroup(*ana, "Navidad", {bea, &carla, &dani});
    OpenGroup(*ana, "Navidad");
    ana->screen.groupScreen->BtMenuGroup->click();
    ana->screen.menuGroup->BtRaffle->click();
    ana->screen.confirmation->BtConfirm->click();
    waitFor([&] { return ana->noticeShown("¡Sorteo completado!"); }, "the draw");
    // The personal chats arrive and close the group: icon and menu follow.
    waitFor([&] { return ana->manager->GetCurrentGroup()->State == GroupType::cerrado; }, "the closed state");
    EXPECT_EQ(ana->screen.groupScreen->ImageGroupState->picture().fileName(), QString("state-closed.svg"));
    // Each member's screen keeps a card of whom they give to, the administrator's at once.
    const Group drawn = *StoredGroup(*ana, group.IdGroup);
    // Builds the text a giver's card must show from the stored pairings: Secret Ana with Visible
    // Dani gives "Te toca regalar a Dani". Without a pairing it returns an empty string, which no
    // proper card equals.
    const auto receiverOf = [&](const Person& giver) {
        const auto pairing = std::find_if(drawn.Pairings.begin(), drawn.Pairings.end(),
                                          [&](const Pairing& p) { return p.Secret == giver.id; });
        for (Person* person : {ana, bea, &carla, &dani})
            if (pairing != drawn.Pairings.end() && person->id == pairing->Visible)
                return "Te toca regalar a " + person->name;
        return QString();
    };
    const auto& anaCard = *ana->screen.groupScreen->TextMyReceiver;
    waitFor([&] { return anaCard.visible(); }, "Ana's card");
    EXPECT_EQ(anaCard.text(), receiverOf(*ana));
    OpenGroup(*bea, "Navidad");
    const auto& beaCard = *bea->screen.groupScreen->TextMyReceiver;
    waitFor([&] { return beaCard.visible(); }, "Bea's card");
    EXPECT_EQ(beaCard.text(), receiverOf(*bea));
    bea->screen.groupScreen->BtBackGroup->click();
    // The menu of a group that is closed but not published offers publishing. Drawing and editing
    // are gone, and the full result is not offered yet.
    EXPECT_TRUE(ana->screen.menuGroup->BtPublishRaffle->visible());
    EXPECT_FALSE(ana->screen.menuGroup->BtRaffle->visible());
    EXPECT_FALSE(ana->screen.menuGroup->BtEditGroup->visible());
    EXPECT_FALSE(ana->screen.menuGroup->BtShowRaffleResult->visible());

    // Declining the question changes nothing.
    ana->screen.menuGroup->BtPublishRaffle->click();
    ana->screen.confirmation->BtCancel->click();
    EXPECT_EQ(ana->manager->GetCurrentGroup()->State, GroupType::cerrado);
    EXPECT_FALSE(ana->noticeShown("Sorteo publicado"));

    ana->screen.menuGroup->BtPublishRaffle->click();
    ana->screen.confirmation->BtConfirm->click();
    // There is no wait here, so the entry must appear by the time the confirming click returns.
    // The assertion ends the test early, as the next step clicks that entry.
    ASSERT_TRUE(ana->screen.menuGroup->BtShowRaffleResult->visible());
    // The open group's record came before the draw: its pairs are read for the panel.
    ana->screen.menuGroup->BtShowRaffleResult->click();
    waitFor([&] { return ana->screen.raffleResult->_panelRaffleResult->visible(); }, "the pairs panel");
    const auto expected = StoredPairs(group.IdGroup);
    // The size is checked first, because two empty lists would also be equal and the comparison
    // below would then prove nothing.
    ASSERT_EQ(expected.size(), 4u);
    waitFor([&] { return ListedPairs() == expected; }, "the four pairs, giver first, in their stored order");

    ana->screen.raffleResult->_btBackRaffleResult->click();
    EXPECT_FALSE(ana->screen.raffleResult->_panelRaffleResult->visible());
    // The group is read from the store again, since the manager's state alone would not show that
    // the publication was saved.
    EXPECT_EQ(StoredGroup(*ana, group.IdGroup)->State, GroupType::publicado);
}

TEST_F(DrawScreenTest, ASecondFillingOfThePairsStopsTheFirst)
{
    Person& carla = SignedIn("Carla");
    const Group made = MakeGroup(*ana, "Navidad", {bea, &carla});
    Draw(*ana, made.IdGroup);
    const Group drawn = *StoredGroup(*ana, made.IdGroup);
    const auto expected = StoredPairs(made.IdGroup);
    // Three fillings start without waiting for one another. If each added its rows, the three
    // pairs could end up as nine.
    for (int call = 0; call < 3; ++call)
        quorrel::clock::startDetached(ana->manager->ShowCompleteRaffleResult(drawn), "test",
                                      [] { ADD_FAILURE() << "the filling failed"; });
    waitFor([&] { return ListedPairs() == expected; }, "the pairs of the last filling");
    // No condition can be awaited for rows that must not come. Up to 100 rounds of at most about 5
    // ms each give an earlier filling the chance to add some.
    for (int i = 0; i < 100; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(ListedPairs(), expected) << "the earlier fillings added nothing";
}

TEST_F(DrawScreenTest, ASecondTapWhileTheDrawRunsDrawsNothingMore)
{
    Person& carla = SignedIn("Carla");
    const Group group = MakeGroup(*ana, "Navidad", {bea, &carla});
    OpenGroup(*ana, "Navidad");
    auto& draw = *ana->screen.menuGroup->BtRaffle;
    ana->screen.groupScreen->BtMenuGroup->click();
    draw.click();
    ana->screen.confirmation->BtConfirm->click();
    EXPECT_FALSE(draw.interactable()) << "the entry waits for the draw's outcome";
    // The menu is opened again while the first draw is still running, to tap its entry a second
    // time.
    ana->screen.groupScreen->BtMenuGroup->click();
    draw.click();
    EXPECT_FALSE(ana->screen.confirmation->PanelConfirmation->visible()) << "no second question while it runs";
    // Confirm is clicked although no question is showing: an action left over from the first
    // question would start a second draw here.
    ana->screen.confirmation->BtConfirm->click();
    waitFor([&] { return ana->noticeShown("¡Sorteo completado!"); }, "the draw");
    // The stored draw closes the group at once: the entry goes without waiting for the chats.
    EXPECT_FALSE(draw.visible());
    EXPECT_TRUE(ana->screen.menuGroup->BtPublishRaffle->visible());
    const Group stored = *StoredGroup(*ana, group.IdGroup);
    // Three members give three pairings, and one personal chat for each plus the group chat makes
    // four chats.
    EXPECT_EQ(stored.Pairings.size(), 3u);
    EXPECT_EQ(stored.Chats.size(), 4u) << "one draw: the group chat and three personal chats";
    // The wait above is content with one notice or more, so the exact number is counted here.
    EXPECT_EQ(std::count(ana->notices.begin(), ana->notices.end(), QString("¡Sorteo completado!")), 1);
}

TEST_F(DrawScreenTest, TheDrawAsksFirstAndADeclinedOneDrawsNothing)
{
    Person& carla = SignedIn("Carla");
    struct Case {
        std::string drawDate;
        QString question;
    };
    // The cases differ in the draw date alone. The added sentence belongs to a date still ahead,
    // so the first date must count as reached for the plain question to appear.
    const std::vector<Case> cases = {
        {"24/12/2026", "Hacer el sorteo de «Navidad». No se puede deshacer: cada persona sabrá a quién regala."},
        {"24/12/2099",
         "Hacer el sorteo de «Navidad». No se puede deshacer: cada persona sabrá a quién regala. "
         "La fecha del sorteo (24/12/2099) aún no ha llegado."},
    };
    // Both rounds use the same group name. Ana leaves the group at the end of a round, so the next
    // OpenGroup by name does not meet the old one.
    for (const Case& c : cases) {
        const Group group = MakeGroup(*ana, "Navidad", {bea, &carla}, c.drawDate);
        OpenGroup(*ana, "Navidad");
        ana->screen.groupScreen->BtMenuGroup->click();
        ana->screen.menuGroup->BtRaffle->click();
        const auto& question = *ana->screen.confirmation;
        ASSERT_TRUE(question.PanelConfirmation->visible());
        EXPECT_EQ(question.TextAction->text(), c.question);
        EXPECT_TRUE(question.destructive());
        question.BtCancel->click();
        // Moving the clock on gives anything timed after the refusal its chance to run before the
        // store is checked.
        clock.advance(2);
        EXPECT_EQ(StoredGroup(*ana, group.IdGroup)->State, GroupType::abierto);
        EXPECT_TRUE(StoredGroup(*ana, group.IdGroup)->Pairings.empty());
        EXPECT_FALSE(ana->noticeShown("¡Sorteo completado!"));
        // Leaving the group is no destructive answer.
        ana->screen.groupScreen->BtMenuGroup->click();
        ana->screen.menuGroup->BtLeaveGroup->click();
        // The same confirmation panel serves both questions, so the destructive look of the draw
        // must be reset when the next question is asked.
        EXPECT_FALSE(question.destructive());
        question.BtConfirm->click();
        waitFor([&] { return ana->noticeShown("Has abandonado el grupo: Navidad"); }, "the leave");
        // The next round waits for the same text. A notice left from this round would end that
        // wait before the second leave had happened.
        ana->notices.clear();
    }
}

TEST_F(DrawScreenTest, TheDrawsOutcomeReachesOnlyTheScreenThatAskedForIt)
{
    // With two members the draw is sure to be refused, and that refusal is the message that must
    // not show up on the other group's screen.
    MakeGroup(*ana, "Pareja", {bea});
    MakeGroup(*ana, "Otro", {bea});
    auto& list = *ana->screen.groupList->GridGroups;
    // Both rows must be listed first, because the test changes from one group to the other while
    // the draw is running.
    waitFor([&] { return list.count() == 2; }, "both groups listed");
    OpenGroup(*ana, "Pareja");
    ana->screen.menuGroup->BtRaffle->click();
    ana->screen.confirmation->BtConfirm->click();
    // Ana goes back right after confirming, without waiting, so that the answer comes when its
    // screen has closed.
    ana->screen.groupScreen->BtBackGroup->click();
    OpenGroup(*ana, "Otro");
    auto& text = *ana->screen.groupScreen->_raffleResultText;
    // The wait ends with either result, the logged drop or a text on the wrong screen. A leak is
    // then reported by the check below instead of as a timeout.
    waitFor([&] { return logs.contains("failed after its screen closed") || !text.text().isEmpty(); },
            "the draw's refusal");
    EXPECT_TRUE(text.text().isEmpty()) << "Otro's screen shows Pareja's refusal: " << text.text().toStdString();
    // The entry is locked while a draw runs. The lock set for the first group must not carry over
    // to the second, where no draw was asked for.
    EXPECT_TRUE(ana->screen.menuGroup->BtRaffle->interactable());
}

TEST_F(DrawScreenTest, PairsReadForAScreenThatClosedAreNotShown)
{
    Person& carla = SignedIn("Carla");
    MakeGroup(*ana, "Navidad", {bea, &carla});
    MakeGroup(*ana, "Otro", {bea, &carla});
    auto& list = *ana->screen.groupList->GridGroups;
    waitFor([&] { return list.count() == 2; }, "both groups listed");
    // The open group's record has no pairs: the panel reads them first.
    OpenGroup(*ana, "Navidad");
    // The click starts the read of the pairs, and going back in the next step closes the screen
    // before the result is awaited.
    ana->screen.menuGroup->BtShowRaffleResult->click();
    ana->screen.groupScreen->BtBackGroup->click();
    OpenGroup(*ana, "Otro");
    auto& panel = *ana->screen.raffleResult->_panelRaffleResult;
    // A panel that wrongly opens ends the wait too, so the failure names the pairs shown over the
    // other group.
    waitFor([&] { return logs.contains("read after its screen closed: not shown") || panel.visible(); },
            "the pairs' read");
    EXPECT_FALSE(panel.visible()) << "Navidad's secret pairs over Otro's screen";
    EXPECT_EQ(ana->screen.raffleResult->_gridPairings->count(), 0);
}

} // namespace
} // namespace quorrel::test
