import QtQuick
import Quorrel.Ui as Ui

// The recording animation: a microphone in a circle that breathes once a second while recording,
// with the countdown inside. Each breath ends with the animator's "DecrementCounter" event, so the
// animation sets the countdown's pace. The triggers "start" and "stop" run and end it.
Item {
    id: animation

    required property Ui.Animator animator
    required property Ui.Text count
    required property color accent
    // What reads on the accent: the label colour of the accent's buttons.
    required property color accentInk
    readonly property color ink: running ? "white" : accentInk
    readonly property bool running: animator.lastTrigger === "start"

    objectName: animator.objectName
    visible: animator.visible
    implicitWidth: 200
    implicitHeight: 200

    Rectangle {
        id: halo
        anchors.centerIn: parent
        width: parent.width
        height: width
        radius: width / 2
        color: Style.withAlpha(animation.accent, 0.18)
        scale: 0.82
    }
    Rectangle {
        anchors.centerIn: parent
        width: parent.width * 0.68
        height: width
        radius: width / 2
        color: animation.running ? "#c62828" : animation.accent

        // The microphone: a capsule on a stand.
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height * 0.16
            width: 34; height: 52
            Rectangle { x: 7; width: 20; height: 34; radius: 10; color: animation.ink }
            Rectangle {
                x: 1; y: 16; width: 32; height: 26; radius: 16
                color: "transparent"; border.color: animation.ink; border.width: 3
            }
            Rectangle { x: 15.5; y: 41; width: 3; height: 8; color: animation.ink }
            Rectangle { x: 8; y: 48; width: 18; height: 3; radius: 1.5; color: animation.ink }
        }
        UiText {
            element: animation.count
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: parent.height * 0.1 }
            color: animation.ink
            font.pixelSize: Style.scaled(30)
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
        }
    }

    SequentialAnimation {
        id: breathing
        running: animation.running
        loops: Animation.Infinite
        NumberAnimation { target: halo; property: "scale"; from: 0.82; to: 1.0; duration: 500; easing.type: Easing.OutQuad }
        NumberAnimation { target: halo; property: "scale"; from: 1.0; to: 0.82; duration: 500; easing.type: Easing.InQuad }
        ScriptAction { script: animation.animator.raiseEvent("DecrementCounter") }
        onRunningChanged: if (!running) halo.scale = 0.82
    }
}
