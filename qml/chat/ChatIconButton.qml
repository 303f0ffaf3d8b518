import QtQuick
import Quorrel.Ui as Ui

// A round button of the chat bar drawn with its icon ("send" or "microphone") in the label's
// colour on the themed button colour.
Item {
    id: button

    required property Ui.Button element
    required property string icon
    readonly property color ink: element.label ? element.label.color : "white"

    objectName: element.objectName
    visible: element.visible
    enabled: element.interactable
    opacity: enabled ? 1 : 0.5
    implicitWidth: 48
    implicitHeight: 48

    function activate() { element.click() }

    Accessible.role: Accessible.Button
    activeFocusOnTab: true
    Keys.onPressed: (event) => Style.pressOnKey(event, () => button.activate())
    Accessible.name: icon === "send" ? qsTr("Enviar mensaje") : qsTr("Grabar un mensaje de voz")
    Accessible.onPressAction: activate()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: tap.pressed ? Qt.darker(button.element.background.color, 1.15) : button.element.background.color
    }

    Canvas {
        id: glyph
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = button.ink
            ctx.strokeStyle = button.ink
            if (button.icon === "send") {
                // A paper plane pointing right.
                ctx.beginPath()
                ctx.moveTo(14, 14); ctx.lineTo(36, 24); ctx.lineTo(14, 34); ctx.lineTo(17, 25.5)
                ctx.lineTo(27, 24); ctx.lineTo(17, 22.5)
                ctx.closePath()
                ctx.fill()
            } else {
                // A microphone: capsule, cradle and stand.
                ctx.beginPath()
                ctx.roundedRect(19.5, 11, 9, 16, 4.5, 4.5)
                ctx.fill()
                ctx.lineWidth = 2.2
                ctx.beginPath()
                ctx.arc(24, 21, 8.5, 0.15 * Math.PI, 0.85 * Math.PI)
                ctx.stroke()
                ctx.beginPath()
                ctx.moveTo(24, 29.5); ctx.lineTo(24, 35)
                ctx.moveTo(19, 35.5); ctx.lineTo(29, 35.5)
                ctx.stroke()
            }
        }
    }
    onInkChanged: glyph.requestPaint()

    HoverHandler { id: hover }
    IconToolTip { hovered: hover.hovered; text: button.Accessible.name }
    FocusRing { radius: width / 2 }
    TapHandler {
        id: tap
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: button.activate()
    }
}
