import QtQuick
import Quorrel.Ui as Ui

// Beneath an open drop-down menu and over everything else its page shows: a press there closes
// the menu, as the menu's own button (`toggle`) does, and goes no further. The page disables what
// lies beneath meanwhile, since Qt hands a press on to the pointer handlers of the items beneath.
MouseArea {
    id: area

    required property Ui.Button toggle

    anchors.fill: parent
    acceptedButtons: Qt.AllButtons
    onPressed: toggle.click()

    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Cerrar el menú")
    Accessible.onPressAction: toggle.click()
}
