#pragma once
// The forgotten-password panel (PanelPasswordReset), opened from the sign-in panel: the address to
// mail a link for choosing a new password.
// Use on the main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::screens {

class PasswordResetView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Panel, PanelPasswordReset)
    QUORREL_VIEW_ELEMENT(Panel, PanelPasswordResetCard)
    QUORREL_VIEW_ELEMENT(Text, TextPasswordResetTitle)
    QUORREL_VIEW_ELEMENT(Text, TextPasswordResetInfo)
    QUORREL_VIEW_ELEMENT(InputField, IFEmailPasswordReset)
    QUORREL_VIEW_ELEMENT(Button, BtSendPasswordReset)
    QUORREL_VIEW_ELEMENT(Button, BtBackPasswordReset)

public:
    explicit PasswordResetView(QObject* parent = nullptr);

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::screens
