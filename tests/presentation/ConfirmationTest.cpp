// The confirmation panel: an answer reaches the handler of the question it answers, once, before
// the panel hides.

#include "presentation/ConfirmationController.h"
#include "screens/MainScreen.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Joins a real screen and its controller without any window. The screen is declared first because
// the controller is built on its confirmation view and must be destroyed before it.
class ConfirmationTest : public ::testing::Test {
protected:
    MainScreen screen;
    ConfirmationController confirmation{*screen.confirmation};

    // Records each answer together with whether the panel was still showing when it arrived.
    void recordAnswers(std::vector<std::pair<bool, bool>>& answers)
    {
        // The handler keeps a reference to the caller's vector, so the vector must live until the
        // answer arrives. It also replaces any handler assigned before.
        confirmation.ConfirmAction = [&](bool result) {
            answers.emplace_back(result, screen.confirmation->PanelConfirmation->visible());
        };
    }
};

TEST_F(ConfirmationTest, ButtonsAnswerBeforeThePanelHides)
{
    struct Case {
        quorrel::ui::Button* button;
        bool expected;
    };
    for (const Case c : {Case{screen.confirmation->BtConfirm, true}, Case{screen.confirmation->BtCancel, false}}) {
        std::vector<std::pair<bool, bool>> answers;
        // The question is shown first and its handler assigned afterwards, the order used
        // throughout these tests. A handler belongs to the question that is open when it is
        // assigned.
        confirmation.ShowConfirmation("Archivar el grupo: Familia");
        recordAnswers(answers);
        EXPECT_TRUE(screen.confirmation->PanelConfirmation->visible());
        EXPECT_EQ(screen.confirmation->TextAction->text(), "Archivar el grupo: Familia");
        c.button->click();
        ASSERT_EQ(answers.size(), 1u);
        // The second half of the pair is true in both cases: the panel was still visible when the
        // handler ran, and it is hidden by the time click returns.
        EXPECT_EQ(answers[0], std::pair(c.expected, true));
        EXPECT_FALSE(screen.confirmation->PanelConfirmation->visible());
    }
}

TEST_F(ConfirmationTest, ASecondQuestionReplacesTheFirstAndItsHandlerGetsTheAnswer)
{
    std::optional<bool> first;
    std::optional<bool> second;
    confirmation.ShowConfirmation("Archivar el grupo: Familia");
    confirmation.ConfirmAction = [&](bool result) { first = result; };
    // Asked while the first question is still open. The first handler is dropped without any
    // answer, so its caller hears neither yes nor no.
    confirmation.ShowConfirmation("Abandonando grupo:Amigos");
    confirmation.ConfirmAction = [&](bool result) { second = result; };
    EXPECT_EQ(screen.confirmation->TextAction->text(), "Abandonando grupo:Amigos");
    screen.confirmation->BtConfirm->click();
    EXPECT_FALSE(first.has_value());
    EXPECT_EQ(second, true);
}

TEST_F(ConfirmationTest, AnswerWithoutHandlerOnlyCloses)
{
    // No handler is assigned, so the button must cope with an empty one and still close the panel.
    confirmation.ShowConfirmation("Publicar resultado del sorteo: Oficina");
    screen.confirmation->BtCancel->click();
    EXPECT_FALSE(screen.confirmation->PanelConfirmation->visible());
}

TEST_F(ConfirmationTest, AnAnswerRunsOnlyTheHandlerOfTheQuestionItAnswers)
{
    int firstAnswers = 0;
    confirmation.ShowConfirmation("Archivar el grupo: Familia");
    confirmation.ConfirmAction = [&](bool) { ++firstAnswers; };
    screen.confirmation->BtConfirm->click();
    // A second tap on the closing panel, or a question whose caller assigns no handler: neither
    // may run the first question's handler again.
    screen.confirmation->BtConfirm->click();
    confirmation.ShowConfirmation("Publicar resultado del sorteo: Oficina");
    screen.confirmation->BtCancel->click();
    // Only the first of the three clicks reaches the handler. A handler that outlived its answer
    // would bring this to 2 or 3.
    EXPECT_EQ(firstAnswers, 1);
    EXPECT_FALSE(screen.confirmation->PanelConfirmation->visible());
}

TEST_F(ConfirmationTest, AHandlerMayAskAFollowUpQuestionThatStaysOpen)
{
    std::optional<bool> followUp;
    confirmation.ShowConfirmation("Archivar el grupo: Familia");
    confirmation.ConfirmAction = [&](bool) {
        confirmation.ShowConfirmation("Abandonando grupo:Familia");
        // Replaces the stored handler while the old one is still running, so the controller must
        // have taken the old one out before calling it.
        confirmation.ConfirmAction = [&](bool result) { followUp = result; };
    };
    screen.confirmation->BtConfirm->click();
    // The panel normally hides after an answer, but here a new question was opened during that
    // answer. Hiding regardless would leave the follow-up without a visible panel to answer it.
    EXPECT_TRUE(screen.confirmation->PanelConfirmation->visible());
    EXPECT_EQ(screen.confirmation->TextAction->text(), "Abandonando grupo:Familia");
    screen.confirmation->BtCancel->click();
    EXPECT_EQ(followUp, false);
    EXPECT_FALSE(screen.confirmation->PanelConfirmation->visible());
}

// Does not use the fixture, because here the controller has to be destroyed while the screen and
// its buttons live on.
TEST(ConfirmationLifetime, ButtonsOfADestroyedControllerDoNothing)
{
    MainScreen screen;
    bool answered = false;
    {
        ConfirmationController confirmation{*screen.confirmation};
        confirmation.ShowConfirmation("Archivar el grupo: Familia");
        confirmation.ConfirmAction = [&](bool) { answered = true; };
    }
    // The buttons belong to the screen and can still be clicked. A listener left active would call
    // into the destroyed controller.
    screen.confirmation->BtConfirm->click();
    screen.confirmation->BtCancel->click();
    EXPECT_FALSE(answered);
    // Read after the clicks, by which time listeners of the ended controller must be gone from the
    // list and not merely inactive.
    EXPECT_EQ(screen.confirmation->BtConfirm->listenerCount(), 0u);
}

} // namespace
