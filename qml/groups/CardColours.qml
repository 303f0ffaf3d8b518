import QtQuick
import Quorrel.Ui as Ui

// The two themed elements a list's items take their look from (the card's picture and the colour
// of its writing), bound here so that they have their place in the design like every element.
Item {
    id: carrier

    required property Ui.Image card
    required property Ui.Text ink
    readonly property color cardColor: card.color
    readonly property color inkColor: ink.color

    Item { objectName: carrier.card.objectName; visible: carrier.card.visible }
    Item { objectName: carrier.ink.objectName; visible: carrier.ink.visible }
}
