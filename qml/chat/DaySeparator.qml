import QtQuick
import Quorrel.Ui as Ui

// A day separator row: the day ("Hoy" or "dd/MM/yyyy") on a pill, centred. It carries the tag
// "DayMessage" as its objectName.
Item {
    id: separator

    required property string text
    required property Ui.Image pill
    required property Ui.Text label

    objectName: "DayMessage"
    implicitHeight: 34

    Accessible.role: Accessible.Separator
    Accessible.name: text

    Rectangle {
        anchors.centerIn: parent
        width: dayText.implicitWidth + 28
        height: 26
        radius: height / 2
        color: separator.pill.color
        border.width: 1
        border.color: Style.withAlpha(separator.label.color, 0.10)

        Text {
            id: dayText
            anchors.centerIn: parent
            text: separator.text
            color: separator.label.color
            font.family: Style.fontFamily
            font.pixelSize: Style.smallSize
            font.bold: true
        }
    }
}
