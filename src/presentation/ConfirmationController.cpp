/*
 * Asks one yes/no question at a time in a panel and hands the answer to ConfirmAction.
 * ShowConfirmation opens the question, and either button ends it through HideConfirmation.
 */
#include "presentation/ConfirmationController.h"

#include "presentation/ConfirmationView.h"

#include <cassert>
#include <utility>

ConfirmationController::ConfirmationController(quorrel::presentation::ConfirmationView& view) : _view(view)
{
    _view.BtCancel->addListener(_lifetime, [this] { HideConfirmation(false); });
    _view.BtConfirm->addListener(_lifetime, [this] { HideConfirmation(true); });
}

void ConfirmationController::ShowConfirmation(const quorrel::ui::Wording& textAction, bool destructive)
{
    _view.setDestructive(destructive);
    // Callers must assign their handler after this call. A handler still waiting from an earlier
    // question is dropped without being run.
    ConfirmAction = nullptr;
    _questionOpen = true;
    _question = _questions.next();
    _view.TextAction->setText(textAction);
    _view.PanelConfirmation->setVisible(true);
}

void ConfirmationController::HideConfirmation(bool result)
{
    if (!_questionOpen)
        return;
    const auto answered = _question;
    // Closed before the handler runs, so a nested HideConfirmation returns at once unless a new
    // question was opened.
    _questionOpen = false;
    // Taken out first: the handler may ask a follow-up question and assign its own handler.
    if (const auto handler = std::exchange(ConfirmAction, nullptr))
        handler(result);
    // A follow-up question asked by the handler replaces `_question`, and its panel must stay
    // visible.
    if (answered.current()) {
        assert(!_questionOpen);
        _view.PanelConfirmation->setVisible(false);
    }
}
