import QtQuick

// A small four-colour "G" beside the Google sign-in label.
Rectangle {
    width: 26; height: 26; radius: 13
    color: "white"
    border.width: 1
    border.color: "#dadce0"

    Text {
        anchors.centerIn: parent
        text: "G"
        font.family: Style.fontFamily
        font.pixelSize: 17
        font.bold: true
        color: "#4285f4"
    }
}
