import QtQuick
import QtQuick.Controls.Basic
import Quorrel.Ui as Ui

// A text input bound to an InputField element: text both ways, password mode, submit on Enter
// and select on focus. `foreground` is the colour of the surface's texts, from which the field
// takes its own colours so it reads in every theme. Enter also presses `enterPresses`, the
// button that sends its form.
TextField {
    id: field

    required property Ui.InputField element
    property color foreground: "black"
    property color accent: "steelblue"
    property Ui.Button enterPresses: null

    objectName: element.objectName
    visible: element.visible
    enabled: element.interactable
    text: element.text
    placeholderText: element.placeholder
    echoMode: element.password ? TextInput.Password : TextInput.Normal
    color: foreground
    placeholderTextColor: Style.muted(foreground)
    selectionColor: Style.withAlpha(accent, 0.4)
    selectedTextColor: foreground
    font.family: Style.fontFamily
    font.pixelSize: Style.bodySize + 1
    implicitHeight: Style.controlHeight
    leftPadding: 14
    rightPadding: 14

    // Named by what it asks for: its placeholder, unless the page gives a label. Qt says no name
    // for a password field, so the description says it too.
    property string accessibleName: element.placeholder
    Accessible.name: accessibleName
    Accessible.description: accessibleName

    onTextEdited: element.text = text
    onAccepted: {
        element.submit()
        if (Style.canPress(enterPresses))
            enterPresses.click()
    }
    onActiveFocusChanged: if (activeFocus) element.select()

    background: Rectangle {
        radius: Style.radius - 4
        color: Style.withAlpha(field.foreground, 0.05)
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? field.accent : Style.withAlpha(field.foreground, 0.22)
    }
}
