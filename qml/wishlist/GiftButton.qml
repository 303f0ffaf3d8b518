import QtQuick
import Quorrel.Ui as Ui

// A round button with a gift on it, tinted with the element's colour: the receiver's wish list
// from the anonymous chat's header.
Item {
    id: button

    required property Ui.Button element

    objectName: element.objectName
    visible: element.visible
    enabled: element.interactable
    implicitWidth: 44
    implicitHeight: 44

    function activate() { element.click() }

    Accessible.role: Accessible.Button
    activeFocusOnTab: true
    Keys.onPressed: (event) => Style.pressOnKey(event, () => button.activate())
    Accessible.name: qsTr("Lista de deseos")
    Accessible.description: qsTr("Lo que pide la persona a quien regalas")
    Accessible.onPressAction: activate()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Style.withAlpha(button.element.background.color, tap.pressed ? 0.45 : 0.25)
    }
    Image {
        anchors.centerIn: parent
        source: "qrc:/Quorrel/wishlist/images/gift.svg"
        sourceSize.width: 28
        sourceSize.height: 28
    }
    HoverHandler { id: hover }
    IconToolTip { hovered: hover.hovered; text: button.Accessible.name }
    FocusRing { radius: width / 2 }
    TapHandler {
        id: tap
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: button.activate()
    }
}
