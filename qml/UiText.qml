import QtQuick
import Quorrel.Ui as Ui

// A text bound to a Text element of the UI model.
Text {
    required property Ui.Text element
    property int fallbackSize: Style.bodySize

    objectName: element.objectName
    visible: element.visible
    text: element.text
    color: element.color
    textFormat: element.rich ? Text.StyledText : Text.PlainText
    font.family: Style.fontFamily
    font.pixelSize: Style.pixelSize(element.fontSize, fallbackSize)
    wrapMode: Text.WordWrap
}
