import QtQuick
import Quorrel.Screens

// One member to choose in the exclusions form (MemberChoiceUI): a rounded chip, filled in the
// accent colour when chosen.
Item {
    id: chip

    required property MemberChoiceUI item
    property color accent: "#277a4b"
    readonly property color ink: item?.ink.color ?? "black"
    readonly property bool chosen: item?.chosen ?? false

    objectName: item?._button.objectName ?? ""
    visible: item?.visible ?? false
    implicitWidth: Math.min(name.implicitWidth + 32, 220)
    implicitHeight: 40

    Accessible.role: Accessible.CheckBox
    activeFocusOnTab: true
    Keys.onPressed: (event) => Style.pressOnKey(event, () => chip.item?._button.click())
    Accessible.name: item?._textName.text ?? ""
    Accessible.checkable: true
    Accessible.checked: chosen
    Accessible.onToggleAction: item?._button.click()
    Accessible.onPressAction: item?._button.click()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: chip.chosen ? chip.accent : Style.withAlpha(chip.ink, tap.pressed ? 0.16 : 0.07)
        border.width: 1
        border.color: chip.chosen ? chip.accent : Style.withAlpha(chip.ink, 0.2)
    }
    Text {
        id: name
        anchors { left: parent.left; right: parent.right; leftMargin: 16; rightMargin: 16; verticalCenter: parent.verticalCenter }
        objectName: chip.item?._textName.objectName ?? ""
        text: chip.item?._textName.text ?? ""
        color: chip.chosen ? "white" : chip.ink
        font.family: Style.fontFamily
        font.pixelSize: Style.bodySize
        font.bold: chip.chosen
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
    }
    FocusRing { radius: height / 2 }
    TapHandler {
        id: tap
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: chip.item?._button.click()
    }
}
