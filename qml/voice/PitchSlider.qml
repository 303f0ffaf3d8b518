import QtQuick
import Quorrel.Ui as Ui

// The pitch slider: four stops (whole values 0 to 3), each named by the speed it plays at.
Item {
    id: slider

    required property Ui.Slider element
    required property color accent
    required property color fontColor
    readonly property real span: element.maximum - element.minimum

    objectName: element.objectName
    visible: element.visible
    enabled: element.interactable
    opacity: enabled ? 1 : 0.45
    implicitHeight: 64

    readonly property var stepNames: ["0,7×", "1,3×", "1,7×", "2,2×"]
    Accessible.role: Accessible.Slider
    Accessible.name: qsTr("Tono de la voz")
    Accessible.description: stepNames[element.value - element.minimum] ?? ""
    Accessible.onIncreaseAction: step(1)
    Accessible.onDecreaseAction: step(-1)

    // Tab reaches it; the arrows move one stop, Home and End go to the ends.
    activeFocusOnTab: true
    Keys.onPressed: (event) => {
        switch (event.key) {
        case Qt.Key_Left: case Qt.Key_Down: step(-1); break
        case Qt.Key_Right: case Qt.Key_Up: step(1); break
        case Qt.Key_Home: element.value = element.minimum; break
        case Qt.Key_End: element.value = element.maximum; break
        default: return
        }
        event.accepted = true
    }
    function step(stops) {
        element.value = Math.max(element.minimum, Math.min(element.maximum, element.value + stops))
    }

    function valueAt(x) {
        const share = Math.max(0, Math.min(1, (x - track.x) / track.width))
        return Math.round(element.minimum + share * span)
    }

    Rectangle {
        id: track
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 14; margins: 14 }
        height: 6
        radius: 3
        color: Style.withAlpha(slider.fontColor, 0.2)

        Rectangle {
            width: parent.width * (slider.element.value - slider.element.minimum) / slider.span
            height: parent.height
            radius: 3
            color: slider.accent
        }
        Rectangle {
            x: track.width * 0 / 3 - width / 2
            y: -3
            width: 12; height: 12; radius: 6
            color: 0 <= slider.element.value ? slider.accent : Style.withAlpha(slider.fontColor, 0.3)
        }
        Rectangle {
            x: track.width * 1 / 3 - width / 2
            y: -3
            width: 12; height: 12; radius: 6
            color: 1 <= slider.element.value ? slider.accent : Style.withAlpha(slider.fontColor, 0.3)
        }
        Rectangle {
            x: track.width * 2 / 3 - width / 2
            y: -3
            width: 12; height: 12; radius: 6
            color: 2 <= slider.element.value ? slider.accent : Style.withAlpha(slider.fontColor, 0.3)
        }
        Rectangle {
            x: track.width * 3 / 3 - width / 2
            y: -3
            width: 12; height: 12; radius: 6
            color: 3 <= slider.element.value ? slider.accent : Style.withAlpha(slider.fontColor, 0.3)
        }
        Rectangle {
            x: parent.width * (slider.element.value - slider.element.minimum) / slider.span - width / 2
            y: -9
            width: 24; height: 24; radius: 12
            color: "white"
            border.color: slider.accent
            border.width: 3
        }
    }

    // The stops' names (no Repeater: the linter cannot follow ids into its delegates).
    Text {
        x: track.x + track.width * 0 / 3 - width / 2
        anchors.top: track.bottom
        anchors.topMargin: 14
        text: "0,7×"
        color: slider.fontColor
        opacity: slider.element.value === 0 ? 1 : Style.mutedAlpha
        font.family: Style.fontFamily
        font.pixelSize: Style.smallSize
        font.bold: slider.element.value === 0
    }
    Text {
        x: track.x + track.width * 1 / 3 - width / 2
        anchors.top: track.bottom
        anchors.topMargin: 14
        text: "1,3×"
        color: slider.fontColor
        opacity: slider.element.value === 1 ? 1 : Style.mutedAlpha
        font.family: Style.fontFamily
        font.pixelSize: Style.smallSize
        font.bold: slider.element.value === 1
    }
    Text {
        x: track.x + track.width * 2 / 3 - width / 2
        anchors.top: track.bottom
        anchors.topMargin: 14
        text: "1,7×"
        color: slider.fontColor
        opacity: slider.element.value === 2 ? 1 : Style.mutedAlpha
        font.family: Style.fontFamily
        font.pixelSize: Style.smallSize
        font.bold: slider.element.value === 2
    }
    Text {
        x: track.x + track.width * 3 / 3 - width / 2
        anchors.top: track.bottom
        anchors.topMargin: 14
        text: "2,2×"
        color: slider.fontColor
        opacity: slider.element.value === 3 ? 1 : Style.mutedAlpha
        font.family: Style.fontFamily
        font.pixelSize: Style.smallSize
        font.bold: slider.element.value === 3
    }

    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: (point) => slider.element.value = slider.valueAt(point.position.x)
    }
    FocusRing { radius: 10 }
    DragHandler {
        target: null
        xAxis.enabled: true
        yAxis.enabled: false
        onCentroidChanged: if (active) slider.element.value = slider.valueAt(centroid.position.x)
    }
}
