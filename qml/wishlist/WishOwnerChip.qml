import QtQuick
import Quorrel.WishList

// One member whose wish list can be read before the draw (WishOwnerUI): a chip with their name,
// in the colour of the page's writing.
Item {
    id: chip

    // The list deletes a removed item a moment before it drops this chip.
    required property WishOwnerUI item
    readonly property color ink: item?.ink.color ?? "transparent"

    objectName: item?.BtWishOwner.objectName ?? ""
    visible: item?.BtWishOwner.visible ?? false
    implicitWidth: name.implicitWidth + 32
    implicitHeight: 36

    Accessible.role: Accessible.Button
    activeFocusOnTab: true
    Keys.onPressed: (event) => Style.pressOnKey(event, () => chip.item?.BtWishOwner.click())
    Accessible.name: item?.BtWishOwner.label.text ?? ""
    Accessible.description: qsTr("Ver su lista de deseos")
    Accessible.onPressAction: item?.BtWishOwner.click()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Style.withAlpha(chip.ink, tap.pressed ? 0.14 : 0.05)
        border.width: 1
        border.color: Style.withAlpha(chip.ink, 0.35)
    }
    Text {
        id: name
        anchors.centerIn: parent
        text: chip.item?.BtWishOwner.label.text ?? ""
        textFormat: Text.PlainText
        color: chip.ink
        font.family: Style.fontFamily
        font.pixelSize: Style.bodySize
        font.bold: true
    }
    FocusRing { radius: height / 2 }
    TapHandler {
        id: tap
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: chip.item?.BtWishOwner.click()
    }
}
