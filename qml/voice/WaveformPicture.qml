import QtQuick
import Quorrel.Ui as Ui

// A voice clip's waveform: the white picture (base) whole, the green one (progress) over it, cut
// at its fill amount from the left. Both are 500 × 100 pictures on transparent; a dark card under
// them keeps the white readable in every theme. Shown with the base element.
Rectangle {
    id: wave

    required property Ui.Image base
    required property Ui.Image filled

    objectName: base.objectName
    visible: base.visible
    radius: 10
    color: "#1f2a33"

    Image {
        id: basePicture
        anchors { fill: parent; margins: 6 }
        source: wave.base.picture
        fillMode: Image.Stretch
        smooth: true
    }
    Item {
        objectName: wave.filled.objectName
        visible: wave.filled.visible
        anchors { left: basePicture.left; top: basePicture.top; bottom: basePicture.bottom }
        width: basePicture.width * wave.filled.fillAmount
        clip: true
        Image {
            width: basePicture.width
            height: basePicture.height
            source: wave.filled.picture
            fillMode: Image.Stretch
            smooth: true
        }
    }
}
