#pragma once
// The home view, to which every "back" leads: the group list's panel with its header, the text shown
// while the list is empty, and the drop-down main menu with its button. The lists themselves are
// GroupListView's.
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

namespace quorrel::screens {

class HomeView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Panel, PanelGroups)
    QUORREL_VIEW_ELEMENT(Text, TextGroupsTitle)
    QUORREL_VIEW_ELEMENT(Text, TextGroupsEmpty)
    QUORREL_VIEW_ELEMENT(Button, BtMenu)
    QUORREL_VIEW_ELEMENT(Panel, PanelMenu)
    QUORREL_VIEW_ELEMENT(Button, BtProfile)
    QUORREL_VIEW_ELEMENT(Button, BtAjustes)
    QUORREL_VIEW_ELEMENT(Button, BtMoreInfo)
    QUORREL_VIEW_ELEMENT(Button, BtSignOut)
    // The empty home view's ways forward (shown with TextGroupsEmpty).
    QUORREL_VIEW_ELEMENT(Button, BtEmptyNewGroup)
    QUORREL_VIEW_ELEMENT(Button, BtEmptyJoinGroup)

public:
    explicit HomeView(QObject* parent = nullptr);

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::screens
