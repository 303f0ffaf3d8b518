import QtQuick
import QtQuick.Layouts
import Quorrel.Help

// One tip of the tour: its picture on a soft disc, its title and its text.
UiPanel {
    id: tip

    required property HelpTipUI modelData

    element: tip.modelData
    radius: Style.radius

    ColumnLayout {
        anchors { fill: parent; margins: 18 }
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 150
            implicitHeight: 150
            radius: width / 2
            color: Style.withAlpha(tip.modelData.title.color, 0.07)
            Image {
                objectName: tip.modelData.picture.objectName
                visible: tip.modelData.picture.visible
                anchors.centerIn: parent
                source: tip.modelData.picture.picture
                sourceSize.width: 120
                sourceSize.height: 120
            }
        }
        UiText {
            element: tip.modelData.title
            horizontalAlignment: Text.AlignHCenter
            font.bold: true
            Layout.fillWidth: true
        }
        UiText {
            element: tip.modelData.body
            horizontalAlignment: Text.AlignHCenter
            lineHeight: 1.15
            Layout.fillWidth: true
        }
        Item { Layout.fillHeight: true }
    }
}
