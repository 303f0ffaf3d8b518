import QtQuick
import Quorrel.Ui as Ui

// One language button: the language's own name on a pill in the button's own colours (as the theme
// buttons: white, or dark for the current language, which cannot be pressed), with a tick on the
// current one.
Item {
    id: choice

    required property Ui.Button element
    readonly property bool current: !element.interactable

    objectName: element.objectName
    visible: element.visible
    implicitHeight: Style.controlHeight
    implicitWidth: name.implicitWidth + 56
    activeFocusOnTab: true

    Keys.onPressed: (event) => {
        if (Style.pressesControl(event)) {
            event.accepted = true
            if (choice.element.interactable)
                choice.activate()
        }
    }

    function activate() { element.click() }

    Accessible.role: Accessible.RadioButton
    Accessible.name: element.label ? element.label.text : ""
    Accessible.description: qsTr("Idioma de la aplicación")
    Accessible.checkable: true
    Accessible.checked: current
    Accessible.onPressAction: if (element.interactable) activate()

    Rectangle {
        anchors.fill: parent
        radius: Style.radius
        color: tap.pressed ? Qt.darker(choice.element.background.color, 1.1) : choice.element.background.color
        border.width: choice.current ? 0 : 1
        border.color: Qt.rgba(0, 0, 0, 0.15)
    }

    Text {
        id: name
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 16)
        text: (choice.current ? "✓ " : "") + (choice.element.label ? choice.element.label.text : "")
        color: choice.element.label ? choice.element.label.color : "black"
        font.family: Style.fontFamily
        font.pixelSize: Style.bodySize + 1
        font.bold: true
        elide: Text.ElideRight
    }

    TapHandler {
        id: tap
        enabled: !choice.current
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: choice.activate()
    }

    FocusRing {}
}
