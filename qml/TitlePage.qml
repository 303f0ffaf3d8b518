import QtQuick
import QtQuick.Shapes
import Quorrel.Screens

// The title screen (PanelTitle): logo, name and tagline while the app connects. Its debug element
// is drawn by DebugNote, above the sign-in sheet.
UiPanel {
    id: page

    required property TitleView view
    required property BackdropView backdrop
    required property LoginView login

    element: page.view.PanelTitle

    BackgroundPicture { anchors.fill: parent; element: page.backdrop.ImageBackground }

    // A glow of the panel colour behind the brand keeps the background picture off the lettering.
    Shape {
        id: glow
        readonly property real side: Math.max(brand.width + 220, brand.height + 120)
        anchors.centerIn: brand
        width: side
        height: side
        visible: page.backdrop.ImageBackground.visible
        ShapePath {
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: glow.side / 2; centerY: glow.side / 2
                focalX: glow.side / 2; focalY: glow.side / 2
                centerRadius: glow.side / 2
                GradientStop { position: 0.0; color: page.color }
                GradientStop { position: 0.6; color: page.color }
                GradientStop { position: 1.0; color: Style.withAlpha(page.color, 0) }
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
        readonly property bool besideSheet: page.login.PanelLogin.visible
        readonly property bool compact: Style.compact(page.height)
        y: besideSheet ? (compact ? 22 : 56) : parent.height * 0.28
        spacing: compact ? 8 : 14
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

        Image {
            readonly property int side: brand.besideSheet ? (brand.compact ? 64 : 96) : (brand.compact ? 120 : 150)
            anchors.horizontalCenter: parent.horizontalCenter
            source: "images/logo.svg"
            sourceSize.width: side
            sourceSize.height: side
        }
        UiText {
            anchors.horizontalCenter: parent.horizontalCenter
            element: page.view.TextTitleName
            font.pixelSize: Style.scaled(brand.besideSheet ? (brand.compact ? 30 : 34) : 44)
            font.bold: true
            font.letterSpacing: 1
        }
        UiText {
            anchors.horizontalCenter: parent.horizontalCenter
            element: page.view.TextTitleTagline
            fallbackSize: Style.bodySize + 2
            opacity: 0.9
        }
    }

    // Waiting for the backend: three dots that breathe.
    Row {
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 120 }
        visible: !page.login.PanelLogin.visible
        spacing: 10
        BreathingDot { color: page.view.TextTitleTagline.color; index: 0 }
        BreathingDot { color: page.view.TextTitleTagline.color; index: 1 }
        BreathingDot { color: page.view.TextTitleTagline.color; index: 2 }
    }
}
