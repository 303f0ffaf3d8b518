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
    // The open question's confirming answer cannot be undone: BtConfirm looks destructive.
    Q_PROPERTY(bool destructive READ destructive NOTIFY destructiveChanged)

public:
    explicit ConfirmationView(QObject* parent = nullptr);

    [[nodiscard]] bool destructive() const { return _destructive; }
    void setDestructive(bool destructive)
    {
        if (_destructive == destructive)
            return;
        _destructive = destructive;
        emit destructiveChanged();
    }

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

signals:
    void destructiveChanged();

private:
    quorrel::presentation::ScreenDesign _design;
    bool _destructive = false;
};

} // namespace quorrel::presentation
