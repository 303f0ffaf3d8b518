import QtQuick
import Quorrel.Screens
import Quorrel.Ui as Ui

// The group menu (MenuGroupView, PanelMenuGroup): a drop-down under the group screen's header
// with the entries Manager shows for the open group; it takes every tap over its own area. A press
// outside it, or Escape, closes it as its button (`toggle`, in the header) does.
Item {
    id: menu

    required property MenuGroupView view
    required property Ui.Button toggle

    anchors.fill: parent
    visible: view.PanelMenuGroup.visible

    MenuDismissArea { toggle: menu.toggle }
    ReadableColumn { id: column }

    // A soft shadow under the drop-down.
    Rectangle {
        x: dropDown.x; y: dropDown.y + 3
        width: dropDown.width; height: dropDown.height
        radius: dropDown.radius
        color: Qt.rgba(0, 0, 0, 0.14)
    }

    UiPanel {
        id: dropDown
        element: menu.view.PanelMenuGroup
        anchors { right: column.right; top: parent.top; rightMargin: 10; topMargin: Style.headerHeight + 6 }
        width: Math.min(260, parent.width - 40)
        height: Math.min(entries.implicitHeight + 12, parent.height - Style.headerHeight - 20)
        radius: Style.radius
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.08)
        clip: true

        ModalBlocker { keyboard: false; cancel: menu.toggle }

        Flickable {
            anchors { fill: parent; margins: 6 }
            contentHeight: entries.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: entries
                width: parent.width
                UiButton { element: menu.view.BtShowPlayers; kind: "option"; width: entries.width }
                UiButton { element: menu.view.BtExclusions; kind: "option"; width: entries.width }
                UiButton { element: menu.view.BtRaffleResult; kind: "option"; width: entries.width }
                UiButton { element: menu.view.BtShowRaffleResult; kind: "option"; width: entries.width }
                UiButton { element: menu.view.BtShareLink; kind: "option"; width: entries.width }
                UiButton { element: menu.view.BtRaffle; kind: "option"; width: entries.width }
                UiButton { element: menu.view.BtPublishRaffle; kind: "option"; width: entries.width }
                UiButton { element: menu.view.BtEditGroup; kind: "option"; width: entries.width }
                UiButton { element: menu.view.BtRepeatExchange; kind: "option"; width: entries.width }
                UiButton { element: menu.view.BtStoreGroup; kind: "option"; width: entries.width }
                UiButton { element: menu.view.BtLeaveGroup; kind: "option"; width: entries.width }
            }
        }
    }
}
