import QtQuick
import Quorrel.Ui as Ui

// The themed background picture (ImageBackground), tiled over a view; hidden at alpha 0.
Image {
    required property Ui.Image element

    objectName: element.objectName

    visible: element.visible && element.color.a > 0
    opacity: element.color.a
    source: element.picture
    fillMode: Image.Tile
    sourceSize.width: 400
    sourceSize.height: 400
    smooth: true
}
