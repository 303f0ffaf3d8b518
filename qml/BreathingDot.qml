import QtQuick

// One of the title screen's three waiting dots; `index` staggers its breathing.
Rectangle {
    id: dot

    required property int index

    width: 10; height: 10; radius: 5
    SequentialAnimation on opacity {
        loops: Animation.Infinite
        PauseAnimation { duration: dot.index * 180 }
        NumberAnimation { from: 0.25; to: 1; duration: 420 }
        NumberAnimation { from: 1; to: 0.25; duration: 420 }
        PauseAnimation { duration: (2 - dot.index) * 180 }
    }
}
