#include "presentation/ConfirmationController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"

ConfirmationController::ConfirmationController(quorrel::ui::Panel& panelConfirmation, quorrel::ui::Text& textAction,
                                               quorrel::ui::Button& btCancel, quorrel::ui::Button& btConfirm)
    : _panelConfirmation(panelConfirmation), _textAction(textAction) {
    btCancel.addListener([this] { HideConfirmation(false); });
    btConfirm.addListener([this] { HideConfirmation(true); });
}

void ConfirmationController::ShowConfirmation(const QString& textAction) {
    _textAction.setText(textAction);
    _panelConfirmation.setVisible(true);
}

void ConfirmationController::HideConfirmation(bool result) {
    // A copy: the handler may assign a new handler (a follow-up question) while it runs.
    if (const auto handler = ConfirmAction)
        handler(result);
    _panelConfirmation.setVisible(false);
}
