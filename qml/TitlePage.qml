import QtQuick
import QtQuick.Shapes

// The title screen (PanelTitle): logo, name and tagline while the app connects.
UiPanel {
    id: view

    required property QtObject screen

    element: screen.PanelTitle

    BackgroundPicture { anchors.fill: parent; element: view.screen.ImageBackground }

    // A glow of the panel colour behind the brand keeps the background picture off the lettering.
    Shape {
        id: glow
        readonly property real side: Math.max(brand.width + 220, brand.height + 120)
        anchors.centerIn: brand
        width: side
        height: side
        visible: view.screen.ImageBackground.visible
        ShapePath {
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: glow.side / 2; centerY: glow.side / 2
                focalX: glow.side / 2; focalY: glow.side / 2
                centerRadius: glow.side / 2
                GradientStop { position: 0.0; color: view.color }
                GradientStop { position: 0.6; color: view.color }
                GradientStop { position: 1.0; color: Style.withAlpha(view.color, 0) }
            }
            PathLine { x: glow.side; y: 0 }
            PathLine { x: glow.side; y: glow.side }
            PathLine { x: 0; y: glow.side }
            PathLine { x: 0; y: 0 }
        }
    }

    Column {
        id: brand
        anchors.horizontalCenter: parent.horizontalCenter
        readonly property bool besideSheet: view.screen.login.PanelLogin.visible
        readonly property bool compact: Style.compact(view.height)
        y: besideSheet ? (compact ? 22 : 56) : parent.height * 0.28
        spacing: compact ? 8 : 14
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

        Image {
            readonly property int side: brand.besideSheet ? (brand.compact ? 64 : 96) : (brand.compact ? 120 : 150)
            anchors.horizontalCenter: parent.horizontalCenter
            source: "images/logo.svg"
            sourceSize: Qt.size(side, side)
        }
        UiText {
            anchors.horizontalCenter: parent.horizontalCenter
            element: view.screen.TextTitleName
            font.pixelSize: brand.besideSheet ? (brand.compact ? 30 : 34) : 44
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
        visible: !view.screen.login.PanelLogin.visible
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
