import QtQuick
import QtQuick.Layouts
import Quorrel.Help

// The help tour (PanelHelp): a card over the screens with one tip at a time, the index dots and
// the previous / next / close buttons. It fades and rises in on "show" and fades out on "hide"
// (the panel itself is hidden by HelpManager once the second of the closing has passed).
UiPanel {
    id: tour

    required property HelpView view

    element: tour.view.PanelHelp
    anchors.fill: parent
    color: Qt.rgba(0, 0, 0, 0.45)

    ModalBlocker { cancel: tour.view.BtBackHelp; accept: tour.view.BtNextHelp }

    // The animation controller: plays the panel's triggers.
    Item {
        objectName: tour.view.AnimHelp.objectName
        visible: tour.view.AnimHelp.visible
        Connections {
            target: tour.view.AnimHelp
            function onTriggered(trigger: string) {
                if (trigger === "show") {
                    hideAnimation.stop()
                    showAnimation.restart()
                } else if (trigger === "hide") {
                    showAnimation.stop()
                    hideAnimation.restart()
                }
            }
        }
    }

    ParallelAnimation {
        id: showAnimation
        NumberAnimation { target: tour; property: "opacity"; from: 0; to: 1; duration: 250 }
        NumberAnimation { target: card; property: "anchors.verticalCenterOffset"; from: 40; to: 0; duration: 300; easing.type: Easing.OutCubic }
    }
    NumberAnimation { id: hideAnimation; target: tour; property: "opacity"; to: 0; duration: 900; easing.type: Easing.InQuad }

    UiPanel {
        id: card
        element: tour.view.GridTips
        color: tour.view.PanelHelp.background.color
        radius: Style.radius + 4
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 440)
        height: Math.min(parent.height - 48, content.implicitHeight + 40)

        ColumnLayout {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }
            spacing: 14

            UiText {
                element: tour.view.TextHelpTitle
                horizontalAlignment: Text.AlignHCenter
                font.bold: true
                Layout.fillWidth: true
            }

            Item {
                Layout.fillWidth: true
                implicitHeight: 330
                Repeater {
                    model: tour.view.tips
                    delegate: HelpTipCard { anchors.fill: parent }
                }
            }

            UiPanel {
                element: tour.view.GridIndex
                color: "transparent"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: dots.implicitWidth
                implicitHeight: 14
                Row {
                    id: dots
                    anchors.centerIn: parent
                    spacing: 10
                    Repeater {
                        model: tour.view.dots
                        delegate: HelpDot {}
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                UiButton { element: tour.view.BtPreviousHelp; kind: "outline"; Layout.fillWidth: true }
                UiButton { element: tour.view.BtNextHelp; Layout.fillWidth: true }
            }
            UiButton { element: tour.view.BtBackHelp; kind: "link"; Layout.alignment: Qt.AlignHCenter }
        }
    }
}
