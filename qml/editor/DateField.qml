import QtQuick
import QtQuick.Controls.Basic
import Quorrel.Editor
import Quorrel.Ui as Ui

// A date field bound to an InputField element. It takes typing like any field; its "selected"
// event (which opens the date picker) comes from a tap on the field when the field does not have
// the keyboard yet, or from a tap on the calendar button at its end at any time. Focus from the
// keyboard (Tab) and taps inside a date being typed (to move the cursor) open nothing, and when
// the picker closes the field has the keyboard again, so a person who would rather type can.
TextField {
    id: field

    required property Ui.InputField element
    // The date picker this field opens: its confirmation tells a picked date from none.
    required property DatePickerView picker
    property color foreground: "black"
    property color accent: "steelblue"
    // The button Enter presses: the one that sends the field's form.
    property Ui.Button enterPresses: null
    // Whether the field already had the keyboard when the current press began.
    property bool typingAtPress: false
    // From this field's opening of the picker until the picker closes.
    property bool pickerOpened: false
    // Whether the picker this field opened confirmed a date.
    property bool datePicked: false

    objectName: element.objectName
    visible: element.visible
    enabled: element.interactable
    text: element.text
    placeholderText: element.placeholder
    color: foreground
    placeholderTextColor: Style.muted(foreground)
    selectionColor: Style.withAlpha(accent, 0.4)
    selectedTextColor: foreground
    font.family: Style.fontFamily
    font.pixelSize: Style.bodySize + 1
    implicitHeight: Style.controlHeight
    leftPadding: 14
    rightPadding: calendar.width + 8
    inputMethodHints: Qt.ImhDate | Qt.ImhNoPredictiveText

    Accessible.name: element.placeholder
    Accessible.description: qsTr("Fecha con el formato dd/mm/aaaa; el calendario la elige")

    onTextEdited: element.text = text
    onAccepted: {
        element.submit()
        if (Style.canPress(enterPresses))
            enterPresses.click()
    }
    // The picker takes the screen's input while it shows. Closed without a date, it hands the
    // keyboard back to the field: the person may want to type the date instead.
    onEnabledChanged: {
        if (!enabled || !pickerOpened)
            return
        pickerOpened = false
        if (!datePicked)
            forceActiveFocus(Qt.OtherFocusReason)
    }
    Connections {
        target: field.picker
        enabled: field.pickerOpened
        function onDateConfirmed() { field.datePicked = true }
    }

    function openPicker() {
        pickerOpened = true
        datePicked = false
        element.select()
    }

    // Passive on purpose (the default gesture policy): the field itself still gets the press, so
    // it takes the keyboard and puts the cursor where the finger is. Nothing can fall through:
    // the picker opens on the release, over a field that has already handled the press.
    TapHandler {
        onPressedChanged: if (pressed) field.typingAtPress = field.activeFocus
        onTapped: if (!field.typingAtPress) field.openPicker()
    }

    // The calendar button: its tap is its own (an exclusive grab), so it neither moves the cursor
    // nor reaches the field, and it opens the picker whether or not a date is being typed.
    Item {
        id: calendar
        objectName: field.objectName + "Calendar"
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Elegir en el calendario")
        Accessible.onPressAction: field.openPicker()
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: 44
        // After the field, Tab reaches the button; Space or Enter open the picker.
        activeFocusOnTab: true
        Keys.onPressed: (event) => Style.pressOnKey(event, field.openPicker)

        Rectangle {
            anchors.centerIn: parent
            width: 34
            height: 34
            radius: 17
            color: Style.withAlpha(field.accent, calendarTap.pressed ? 0.25 : 0)
        }
        // A calendar drawn in the field's text colour, so it reads in every theme.
        Item {
            anchors.centerIn: parent
            width: 20
            height: 20
            opacity: calendarTap.pressed ? 0.95 : 0.7
            Rectangle {
                y: 3; width: 20; height: 17; radius: 3
                color: "transparent"
                border.width: 2
                border.color: field.foreground
            }
            Rectangle { y: 8; width: 20; height: 2; color: field.foreground }
            Rectangle { x: 5; width: 2; height: 6; radius: 1; color: field.foreground }
            Rectangle { x: 13; width: 2; height: 6; radius: 1; color: field.foreground }
            Rectangle { x: 4; y: 12; width: 3; height: 3; color: field.foreground }
            Rectangle { x: 8.5; y: 12; width: 3; height: 3; color: field.foreground }
            Rectangle { x: 13; y: 12; width: 3; height: 3; color: field.foreground }
            Rectangle { x: 4; y: 16; width: 3; height: 3; color: field.foreground }
        }
        TapHandler {
            id: calendarTap
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: field.openPicker()
        }
        HoverHandler { id: calendarHover }
        IconToolTip { hovered: calendarHover.hovered; text: calendar.Accessible.name }
        FocusRing { radius: 17; inset: 2 }
    }

    background: Rectangle {
        radius: Style.radius - 4
        color: Style.withAlpha(field.foreground, 0.05)
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? field.accent : Style.withAlpha(field.foreground, 0.22)
    }
}
