import QtQuick
import QtQuick.Controls.Basic
import Quorrel.Ui as Ui

// The chat's text field, bound to its InputField element: it grows with the text up to five lines
// and then scrolls. Enter sends (the element's submit), Shift+Enter starts a new line. It selects
// the element when it takes the keyboard, as UiField does. The text area carries the element's
// name: it is what takes the keyboard and holds the text.
ScrollView {
    id: scroller

    required property Ui.InputField element
    property color foreground: "black"
    property color accent: "steelblue"

    visible: element.visible
    enabled: element.interactable
    implicitHeight: Math.min(area.implicitHeight, area.font.pixelSize * 1.4 * 5 + area.topPadding + area.bottomPadding)
    clip: true

    TextArea {
        id: area

        objectName: scroller.element.objectName
        text: scroller.element.text
        placeholderText: scroller.element.placeholder
        color: scroller.foreground
        placeholderTextColor: Style.muted(scroller.foreground)
        selectionColor: Style.withAlpha(scroller.accent, 0.4)
        selectedTextColor: scroller.foreground
        font.family: Style.fontFamily
        font.pixelSize: Style.bodySize + 1
        wrapMode: TextArea.Wrap
        textFormat: TextArea.PlainText
        topPadding: 13
        bottomPadding: 13
        leftPadding: 14
        rightPadding: 14

        Accessible.name: scroller.element.placeholder

        onTextChanged: if (text !== scroller.element.text) scroller.element.text = text
        onActiveFocusChanged: if (activeFocus) scroller.element.select()

        Keys.onPressed: (event) => {
            if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                return
            event.accepted = true
            if (event.modifiers & Qt.ShiftModifier)
                insert(cursorPosition, "\n")
            else
                scroller.element.submit()
        }

        background: Rectangle {
            radius: Style.radius - 4
            color: Style.withAlpha(scroller.foreground, 0.05)
            border.width: area.activeFocus ? 2 : 1
            border.color: area.activeFocus ? scroller.accent : Style.withAlpha(scroller.foreground, 0.22)
        }
    }

    // The chat screen puts the keyboard here when a chat opens.
    function takeKeyboard() { area.forceActiveFocus() }
}
