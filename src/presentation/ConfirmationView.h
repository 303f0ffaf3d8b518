#pragma once
// The yes/no confirmation panel that ConfirmationController drives: a dimmed cover over the whole
// screen with a card holding the question and the two answers.
//
// The initial state is the design-time state; `design()` gives the themed elements and fitted
// texts. Use on the main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::presentation {

class ConfirmationView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Panel, PanelConfirmation)
    QUORREL_VIEW_ELEMENT(Panel, PanelConfirmationCard)
    QUORREL_VIEW_ELEMENT(Text, TextAction)
    QUORREL_VIEW_ELEMENT(Button, BtCancel)
    QUORREL_VIEW_ELEMENT(Button, BtConfirm)

public:
    explicit ConfirmationView(QObject* parent = nullptr);

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::presentation
