import QtQuick
import Quorrel.Ui as Ui

// A button bound to a Button element. It draws its own background (the software renderer draws
// none for styled controls). Kinds: "filled" (themed background, label in the second colour),
// "outline" (a quiet button with a border in the label's colour), "link" (text only),
// "option" (a line of a menu, label to the left), "menu" and "back" (icons tinted with the
// element's colour), "destructive" (an answer that cannot be undone: white on red in every theme).
// Tab reaches it and Space or Enter presses it; an icon button names itself in a tooltip. While
// what it started runs (the element is busy) it takes no press and a ring turns before its label.
Item {
    id: button

    required property Ui.Button element
    property string kind: "filled"
    readonly property bool iconKind: kind === "menu" || kind === "back"
    readonly property bool destructive: kind === "destructive"
    readonly property color labelColor: destructive ? "white" : (element.label ? element.label.color : "black")
    readonly property color tint: destructive ? Style.destructiveColor : element.background.color
    // What assistive technology says of it: its label, or what an icon button does.
    property string accessibleName: element.label && element.label.text.length > 0 ? element.label.text
                                    : kind === "menu" ? qsTr("Menú") : kind === "back" ? qsTr("Volver") : ""
    property string accessibleDescription: ""
    // An icon button shows what it does on hover and while it has the keyboard.
    property string toolTip: iconKind ? accessibleName : ""

    readonly property bool busy: element.busy

    objectName: element.objectName
    visible: element.visible
    enabled: element.interactable && !busy
    opacity: enabled || busy ? 1 : 0.5
    implicitHeight: iconKind ? 44 : (kind === "link" ? 36 : Style.controlHeight)
    implicitWidth: iconKind ? 44 : label.implicitWidth + 40
    activeFocusOnTab: true

    Keys.onPressed: (event) => Style.pressOnKey(event, button.activate)

    // Lets tests and accessibility tools press the button without a pointer.
    function activate() { element.click() }

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.description: busy ? qsTr("En curso") : accessibleDescription
    Accessible.onPressAction: activate()

    Rectangle {
        anchors.fill: parent
        visible: button.kind === "filled" || button.kind === "outline" || button.kind === "option"
                 || button.destructive
        radius: button.kind === "option" ? Style.radius - 4 : Style.radius
        color: tap.pressed ? Qt.darker(button.tint, 1.15) : button.tint
        border.width: button.kind === "outline" ? 1 : 0
        border.color: Style.withAlpha(button.labelColor, 0.35)
    }

    Rectangle {
        anchors.fill: parent
        visible: button.iconKind
        radius: width / 2
        color: Style.withAlpha(button.tint, tap.pressed ? 0.25 : 0)
    }

    Text {
        id: label
        readonly property bool leading: button.kind === "option"
        anchors.centerIn: leading ? undefined : parent
        anchors.verticalCenter: parent.verticalCenter
        x: leading ? 16 : 0
        width: Math.min(implicitWidth, parent.width - (leading ? 32 : 16))
        visible: !button.iconKind && button.element.label !== null
        text: button.element.label ? button.element.label.text : ""
        color: button.labelColor
        font.family: Style.fontFamily
        font.pixelSize: button.kind === "link" ? Style.smallSize + 1 : Style.bodySize + 1
        font.bold: button.kind !== "link"
        font.underline: button.kind === "link"
        elide: Text.ElideRight
        horizontalAlignment: leading ? Text.AlignLeft : Text.AlignHCenter
    }

    // The progress of what the button started: a dot going round a faint ring.
    Item {
        id: progress
        objectName: button.objectName + "Progress"
        visible: button.busy
        width: 18
        height: 18
        anchors { verticalCenter: parent.verticalCenter; right: label.left; rightMargin: 10 }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 2.5
            border.color: Style.withAlpha(button.labelColor, 0.3)
        }
        Rectangle { x: parent.width / 2 - 3; y: -1.75; width: 6; height: 6; radius: 3; color: button.labelColor }
        RotationAnimator on rotation {
            running: progress.visible
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }

    // Three bars: the main menu.
    Column {
        anchors.centerIn: parent
        visible: button.kind === "menu"
        spacing: 4
        Rectangle { width: 22; height: 3; radius: 1.5; color: button.tint }
        Rectangle { width: 22; height: 3; radius: 1.5; color: button.tint }
        Rectangle { width: 22; height: 3; radius: 1.5; color: button.tint }
    }

    // A chevron pointing left: back.
    Item {
        anchors.centerIn: parent
        anchors.horizontalCenterOffset: -3
        width: 12; height: 20
        visible: button.kind === "back"
        Rectangle {
            x: 0; y: 8.5; width: 14; height: 3; radius: 1.5
            color: button.tint
            transformOrigin: Item.Left
            rotation: -45
        }
        Rectangle {
            x: 0; y: 8.5; width: 14; height: 3; radius: 1.5
            color: button.tint
            transformOrigin: Item.Left
            rotation: 45
        }
    }

    TapHandler {
        id: tap
        // The press is this button's alone: a button beneath it (under an overlay) never sees it.
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: button.activate()
    }
    HoverHandler { id: hover }
    IconToolTip { hovered: hover.hovered; text: button.toolTip }

    // A menu's line draws its ring inside: the menu clips what lies outside its lines.
    FocusRing {
        radius: button.iconKind ? button.width / 2 : (button.kind === "option" ? Style.radius - 4 : Style.radius)
        inset: button.kind === "option" ? 0 : -5
    }
}
