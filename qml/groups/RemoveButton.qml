import QtQuick
import Quorrel.Ui as Ui

// A row's remove button: a cross in a soft red disc. `element` may be null while the row's item
// is being deleted; the button then shows nothing.
Item {
    id: remove

    property Ui.Button element
    property color danger: "#e04848"

    objectName: element?.objectName ?? ""
    visible: element?.visible ?? false
    enabled: element?.interactable ?? false
    opacity: enabled ? 1 : 0.4
    implicitWidth: 44
    implicitHeight: 44

    // The row says whom or what it removes.
    property string accessibleName: qsTr("Quitar")
    Accessible.role: Accessible.Button
    activeFocusOnTab: true
    Keys.onPressed: (event) => Style.pressOnKey(event, () => remove.element?.click())
    Accessible.name: accessibleName
    Accessible.onPressAction: element?.click()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Style.withAlpha(remove.danger, tap.pressed ? 0.25 : 0.12)
    }
    Rectangle { anchors.centerIn: parent; width: 18; height: 3; radius: 1.5; color: remove.danger; rotation: 45 }
    Rectangle { anchors.centerIn: parent; width: 18; height: 3; radius: 1.5; color: remove.danger; rotation: -45 }
    HoverHandler { id: hover }
    IconToolTip { hovered: hover.hovered; text: remove.Accessible.name }
    FocusRing { radius: width / 2 }
    TapHandler {
        id: tap
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: remove.element?.click()
    }
}
