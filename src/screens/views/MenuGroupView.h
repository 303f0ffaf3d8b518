#pragma once
// The group menu (PanelMenuGroup): a drop-down on the group screen whose entries Manager shows
// by the open group's state and by whether the user administers it. Use on the main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::screens {

class MenuGroupView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Panel, PanelMenuGroup)
    QUORREL_VIEW_ELEMENT(Button, BtShowPlayers)
    QUORREL_VIEW_ELEMENT(Button, BtRaffle)
    QUORREL_VIEW_ELEMENT(Button, BtRaffleResult)
    QUORREL_VIEW_ELEMENT(Button, BtShareLink)
    QUORREL_VIEW_ELEMENT(Button, BtEditGroup)
    QUORREL_VIEW_ELEMENT(Button, BtLeaveGroup)
    QUORREL_VIEW_ELEMENT(Button, BtPublishRaffle)
    QUORREL_VIEW_ELEMENT(Button, BtShowRaffleResult)
    QUORREL_VIEW_ELEMENT(Button, BtStoreGroup)
    QUORREL_VIEW_ELEMENT(Button, BtExclusions)
    QUORREL_VIEW_ELEMENT(Button, BtRepeatExchange)

public:
    explicit MenuGroupView(QObject* parent = nullptr);

    // The entries in the order the menu lists them.
    [[nodiscard]] QList<quorrel::ui::Button*> entries() const;

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::screens
