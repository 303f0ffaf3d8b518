#pragma once
// The sign-in and registration panel: a sheet over the title screen, in sign-in or registration
// mode (which texts and buttons are shown says which).
//
// The initial state is the design-time state: the panel hidden, opening in sign-in mode.
// `design()` gives the themed elements and fitted texts. Use on the main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::screens {

class LoginView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Panel, PanelLogin)
    QUORREL_VIEW_ELEMENT(Text, TextActionRegister)
    QUORREL_VIEW_ELEMENT(Text, TextInfoRegister)
    QUORREL_VIEW_ELEMENT(Text, TextActionLogin)
    QUORREL_VIEW_ELEMENT(Text, TextInfoLogin)
    QUORREL_VIEW_ELEMENT(InputField, EmailText)
    QUORREL_VIEW_ELEMENT(InputField, PasswordText)
    QUORREL_VIEW_ELEMENT(Button, BtRegister)
    QUORREL_VIEW_ELEMENT(Button, BtLogin)
    QUORREL_VIEW_ELEMENT(Button, BtLoginGoogle)
    QUORREL_VIEW_ELEMENT(Button, BtLinkToRegister)
    QUORREL_VIEW_ELEMENT(Button, BtLinkToLogin)
    // Sign-in mode only: opens the forgotten-password panel.
    QUORREL_VIEW_ELEMENT(Button, BtForgotPassword)
    // After a sign-in refused for an address not yet verified, until the next attempt.
    QUORREL_VIEW_ELEMENT(Text, TextUnverified)
    QUORREL_VIEW_ELEMENT(Button, BtResendVerification)

public:
    explicit LoginView(QObject* parent = nullptr);

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::screens
