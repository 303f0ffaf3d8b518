import QtQuick
import Quorrel.Ui as Ui

// Beneath an open drop-down menu and over everything else its page shows: a press there closes
// the menu, as the menu's own button (`toggle`) does, and then reaches what lies beneath as it
// would with the menu closed (a press on the menu's own button is left to that button, which
// closes the menu itself).
MouseArea {
    id: area

    required property Ui.Button toggle

    anchors.fill: parent
    acceptedButtons: Qt.AllButtons

    // The item that shows `toggle`, found by its element's name.
    function opener() {
        const find = (item) => {
            if (item.objectName === area.toggle.objectName && item.visible)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i])
                if (found)
                    return found
            }
            return null
        }
        return find(area.Window.contentItem)
    }

    onPressed: (mouse) => {
        mouse.accepted = false
        const button = opener()
        if (!button || !button.contains(button.mapFromItem(area, mouse.x, mouse.y)))
            toggle.click()
    }

    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Cerrar el menú")
    Accessible.onPressAction: toggle.click()
}
