#pragma once
// The yes/no confirmation panel.
//
// A caller shows a question with ShowConfirmation and then assigns its answer handler to
// ConfirmAction. The cancel button answers false and the confirm button true: the handler runs
// first, then the panel hides. An answer runs only the handler of the question it answers: each
// ShowConfirmation starts a new question with no handler yet, an answer uses its question's handler
// once, and a tap while no question is open does nothing. A handler may ask a follow-up question;
// the panel then stays up for it. An answer with no handler only closes the panel.
// The buttons' listeners end with the controller. Use on the main thread only.

#include "platform/clock/Lifetime.h"
#include "platform/clock/Supersede.h"
#include "platform/ui/Wording.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace quorrel::presentation {
class ConfirmationView;
}

class ConfirmationController {
public:
    // Wires the view's BtCancel and BtConfirm to the answers.
    explicit ConfirmationController(quorrel::presentation::ConfirmationView& view);

    // Shows the panel with the question `textAction`, as a new question: a handler assigned to an
    // earlier question does not receive this one's answer.
    // `destructive`: confirming cannot be undone (the confirm button says so by its look).
    void ShowConfirmation(const quorrel::ui::Wording& textAction, bool destructive = false);
    void ShowConfirmation(const QString& textAction, bool destructive = false)
    {
        ShowConfirmation(quorrel::ui::Wording::plain(textAction), destructive);
    }
    // Delivers `result` to the open question's handler, then hides the panel (unless the handler
    // asked another question). Does nothing while no question is open.
    void HideConfirmation(bool result);

    // The open question's handler; ShowConfirmation clears it, an answer uses it up.
    std::function<void(bool)> ConfirmAction;

private:
    quorrel::presentation::ConfirmationView& _view;
    bool _questionOpen = false;
    quorrel::clock::SupersedeCounter _questions;
    quorrel::clock::SupersedeCounter::Ticket _question; // the open question's
    quorrel::clock::Lifetime _lifetime;
};
