// The confirmation panel: the answer reaches the handler assigned last, before the panel hides.

#include "presentation/ConfirmationController.h"
#include "screens/MainScreen.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

class ConfirmationTest : public ::testing::Test {
protected:
    MainScreen screen;
    ConfirmationController confirmation{*screen.PanelConfirmation, *screen.TextAction, *screen.BtCancel,
                                        *screen.BtConfirm};

    // Records each answer together with whether the panel was still showing when it arrived.
    void recordAnswers(std::vector<std::pair<bool, bool>>& answers) {
        confirmation.ConfirmAction = [&](bool result) {
            answers.emplace_back(result, screen.PanelConfirmation->visible());
        };
    }
};

TEST_F(ConfirmationTest, ButtonsAnswerBeforeThePanelHides) {
    struct Case {
        quorrel::ui::Button* button;
        bool expected;
    };
    for (const Case c : {Case{screen.BtConfirm, true}, Case{screen.BtCancel, false}}) {
        std::vector<std::pair<bool, bool>> answers;
        confirmation.ShowConfirmation("Archivar el grupo: Familia");
        recordAnswers(answers);
        EXPECT_TRUE(screen.PanelConfirmation->visible());
        EXPECT_EQ(screen.TextAction->text(), "Archivar el grupo: Familia");
        c.button->click();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], std::pair(c.expected, true));
        EXPECT_FALSE(screen.PanelConfirmation->visible());
    }
}

TEST_F(ConfirmationTest, ASecondQuestionReplacesTheFirstAndItsHandlerGetsTheAnswer) {
    std::optional<bool> first;
    std::optional<bool> second;
    confirmation.ShowConfirmation("Archivar el grupo: Familia");
    confirmation.ConfirmAction = [&](bool result) { first = result; };
    confirmation.ShowConfirmation("Abandonando grupo:Amigos");
    confirmation.ConfirmAction = [&](bool result) { second = result; };
    EXPECT_EQ(screen.TextAction->text(), "Abandonando grupo:Amigos");
    screen.BtConfirm->click();
    EXPECT_FALSE(first.has_value());
    EXPECT_EQ(second, true);
}

TEST_F(ConfirmationTest, AnswerWithoutHandlerOnlyCloses) {
    confirmation.ShowConfirmation("Publicar resultado del sorteo: Oficina");
    screen.BtCancel->click();
    EXPECT_FALSE(screen.PanelConfirmation->visible());
}

TEST_F(ConfirmationTest, HandlerStaysAssignedAfterTheAnswer) {
    int answers = 0;
    confirmation.ShowConfirmation("Archivar el grupo: Familia");
    confirmation.ConfirmAction = [&](bool) { ++answers; };
    screen.BtConfirm->click();
    confirmation.ShowConfirmation("Archivar el grupo: Familia");
    screen.BtCancel->click();
    EXPECT_EQ(answers, 2);
}

} // namespace
