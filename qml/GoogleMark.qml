import QtQuick

// A small "G" in Google's blue beside the Google sign-in label (the darker blue: 4.5:1 on white).
Rectangle {
    width: 26; height: 26; radius: 13
    color: "white"
    border.width: 1
    border.color: "#dadce0"

    Text {
        anchors.centerIn: parent
        text: "G"
        font.family: Style.fontFamily
        font.pixelSize: Style.scaled(17)
        font.bold: true
        color: "#1a73e8"
    }
}
