import QtQuick

// The title screen (PanelTitle): logo, name and tagline while the app connects.
UiPanel {
    id: view

    required property QtObject screen

    element: screen.PanelTitle

    BackgroundPicture { anchors.fill: parent; element: view.screen.ImageBackground }

    Column {
        id: brand
        anchors.horizontalCenter: parent.horizontalCenter
        y: view.screen.PanelLogin.visible ? 56 : parent.height * 0.28
        spacing: 14
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "images/logo.svg"
            sourceSize.width: view.screen.PanelLogin.visible ? 96 : 150
            sourceSize.height: sourceSize.width
        }
        UiText {
            anchors.horizontalCenter: parent.horizontalCenter
            element: view.screen.TextTitleName
            font.pixelSize: view.screen.PanelLogin.visible ? 34 : 44
            font.bold: true
            font.letterSpacing: 1
        }
        UiText {
            anchors.horizontalCenter: parent.horizontalCenter
            element: view.screen.TextTitleTagline
            fallbackSize: Style.bodySize + 2
            opacity: 0.9
        }
    }

    // Waiting for the backend: three dots that breathe.
    Row {
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 120 }
        visible: !view.screen.PanelLogin.visible
        spacing: 10
        Repeater {
            model: 3
            Rectangle {
                id: dot
                required property int index
                width: 10; height: 10; radius: 5
                color: view.screen.TextTitleTagline.color
                SequentialAnimation on opacity {
                    loops: Animation.Infinite
                    PauseAnimation { duration: dot.index * 180 }
                    NumberAnimation { from: 0.25; to: 1; duration: 420 }
                    NumberAnimation { from: 1; to: 0.25; duration: 420 }
                    PauseAnimation { duration: (2 - dot.index) * 180 }
                }
            }
        }
    }

    UiText {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 12 }
        element: view.screen.TextDebugError
        fallbackSize: 10
        opacity: 0.7
    }
}
