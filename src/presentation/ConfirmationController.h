#pragma once
// The yes/no confirmation panel.
//
// A caller shows a question with ShowConfirmation and then assigns its answer handler to
// ConfirmAction. The cancel button answers false and the confirm button true: the handler runs
// first, then the panel hides. The handler stays assigned until the next caller replaces it; an
// answer with no handler only closes the panel. Use on the main thread only.

#include <QString>

#include <functional>

namespace quorrel::ui {
class Button;
class Panel;
class Text;
} // namespace quorrel::ui

class ConfirmationController {
public:
    // Wires `btCancel` and `btConfirm` to the answers.
    ConfirmationController(quorrel::ui::Panel& panelConfirmation, quorrel::ui::Text& textAction,
                           quorrel::ui::Button& btCancel, quorrel::ui::Button& btConfirm);

    // Shows the panel with the question `textAction`; ConfirmAction is left as it is.
    void ShowConfirmation(const QString& textAction);
    // Delivers `result` to ConfirmAction, then hides the panel.
    void HideConfirmation(bool result);

    std::function<void(bool)> ConfirmAction;

private:
    quorrel::ui::Panel& _panelConfirmation;
    quorrel::ui::Text& _textAction;
};
