pragma ComponentBehavior: Bound
import QtQuick

// A message row: a bubble on the right for the person's own messages and on the left for the
// others', with the sender's name, the text (wrapped) or the voice message's play button and
// waveform, and the time. The row's objectName is the message id, its parts "<id>/Sender",
// "<id>/TextMessage", "<id>/BtSeeMore" (a long text's "Ver más"), "<id>/DateTime", "<id>/SendState"
// (one's own: "Enviando…", then a tick) and "<id>/BtPlayAudio", so tests and the automation channel
// read one row's texts.
Item {
    id: row

    required property string messageId
    required property string sender
    required property string text
    required property string time
    required property bool own
    required property bool collapsed
    required property bool sending
    required property bool audio
    required property bool playing
    required property real progress
    required property string waveform
    required property string waveformFilled
    required property color ownColour
    required property color otherColour
    required property color ink
    required property color accent

    signal playRequested(string id)
    signal expandRequested(string id)

    readonly property real maxBubble: Math.max(120, width * 0.78)

    objectName: messageId
    implicitHeight: bubble.height

    Accessible.role: Accessible.ListItem
    Accessible.name: qsTr("%1, %2: %3").arg(sender).arg(time).arg(audio ? qsTr("mensaje de voz") : text)

    Rectangle {
        id: bubble
        anchors { right: row.own ? parent.right : undefined; left: row.own ? undefined : parent.left }
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        width: Math.min(row.maxBubble, Math.max(content.implicitWidth, 64) + 24)
        height: content.implicitHeight + 16
        radius: 16
        color: row.own ? row.ownColour : row.otherColour
        border.width: 1
        border.color: Style.withAlpha(row.ink, 0.08)

        // The corner next to the sender's side is sharp, as a speech bubble's tail.
        Rectangle {
            width: 16; height: 16
            anchors { top: parent.top; left: row.own ? undefined : parent.left; right: row.own ? parent.right : undefined }
            color: parent.color
            border.width: 0
        }

        Column {
            id: content
            x: 12
            y: 8
            width: bubble.width - 24
            spacing: 3

            Text {
                objectName: row.messageId + "/Sender"
                text: row.sender
                width: Math.min(implicitWidth, row.maxBubble - 24)
                color: row.own ? Style.muted(row.ink) : row.accent
                font.family: Style.fontFamily
                font.pixelSize: Style.smallSize
                font.bold: true
                elide: Text.ElideRight
            }

            // Selectable with the mouse (a touch drag still scrolls the list) and copied with Ctrl+C.
            TextEdit {
                objectName: row.messageId + "/TextMessage"
                visible: !row.audio
                text: row.text
                width: Math.min(implicitWidth, row.maxBubble - 24)
                color: row.ink
                font.family: Style.fontFamily
                font.pixelSize: Style.bodySize
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                selectionColor: Style.withAlpha(row.accent, 0.35)
                selectedTextColor: row.ink
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            // A long text shows its beginning; this shows the rest in the bubble.
            Text {
                objectName: row.messageId + "/BtSeeMore"
                visible: !row.audio && row.collapsed
                text: qsTr("Ver más")
                color: row.accent
                font.family: Style.fontFamily
                font.pixelSize: Style.bodySize
                font.bold: true
                MouseArea {
                    anchors.fill: parent
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Ver más")
                    Accessible.onPressAction: row.expandRequested(row.messageId)
                    activeFocusOnTab: true
                    Keys.onPressed: (event) => Style.pressOnKey(event, () => row.expandRequested(row.messageId))
                    onClicked: row.expandRequested(row.messageId)
                    FocusRing { radius: 6; inset: -3 }
                }
            }

            Row {
                visible: row.audio
                spacing: 10
                height: 40

                // The play button, replaced by the waveform's progress while the message plays.
                Rectangle {
                    objectName: row.messageId + "/BtPlayAudio"
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Reproducir el mensaje de voz")
                    Accessible.onPressAction: row.playRequested(row.messageId)
                    activeFocusOnTab: true
                    Keys.onPressed: (event) => Style.pressOnKey(event, () => row.playRequested(row.messageId))
                    visible: !row.playing
                    width: 40; height: 40
                    radius: 20
                    color: row.accent
                    Canvas {
                        anchors.fill: parent
                        onPaint: {
                            const ctx = getContext("2d")
                            ctx.reset()
                            ctx.fillStyle = "white"
                            ctx.beginPath()
                            ctx.moveTo(15, 11); ctx.lineTo(30, 20); ctx.lineTo(15, 29)
                            ctx.closePath()
                            ctx.fill()
                        }
                    }
                    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: row.playRequested(row.messageId) }
                    FocusRing { radius: 20 }
                }

                Item {
                    objectName: row.messageId + "/SoundWaveImage"
                    width: 150; height: 40

                    // The pictures are white and green: they sit on a dark strip in every theme.
                    Rectangle {
                        anchors.fill: parent
                        visible: row.waveform !== ""
                        radius: 8
                        color: Qt.rgba(0.12, 0.15, 0.2, 0.85)
                    }
                    Image {
                        anchors.fill: parent
                        visible: row.waveform !== ""
                        source: row.waveform
                        fillMode: Image.Stretch
                        smooth: true
                    }
                    // The progress picture over it, cut to the played share.
                    Item {
                        objectName: row.messageId + "/SoundWaveImageFilled"
                        visible: row.waveform !== ""
                        width: parent.width * row.progress
                        height: parent.height
                        clip: true
                        Image {
                            width: 150; height: 40
                            source: row.waveformFilled
                            fillMode: Image.Stretch
                            smooth: true
                        }
                    }
                    // Until the waveform is painted: even bars, filled as the message plays.
                    Row {
                        visible: row.waveform === ""
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 3
                        Repeater {
                            model: 25
                            Rectangle {
                                required property int index
                                width: 3
                                height: 8 + ((index * 7 + row.messageId.length * 3) % 11) * 2.6
                                radius: 1.5
                                anchors.verticalCenter: parent.verticalCenter
                                color: index / 25 < row.progress ? row.accent : Style.withAlpha(row.ink, 0.35)
                            }
                        }
                    }
                }
            }

            Row {
                anchors.right: parent.right
                spacing: 4

                Text {
                    objectName: row.messageId + "/DateTime"
                    text: row.time
                    color: Style.muted(row.ink)
                    font.family: Style.fontFamily
                    font.pixelSize: Style.smallSize - 2
                }
                // One's own message: "Enviando…" until the chat lists it, then a tick.
                Text {
                    objectName: row.messageId + "/SendState"
                    visible: row.own
                    text: row.sending ? qsTr("Enviando…") : "\u2713"
                    color: Style.muted(row.ink)
                    font.family: Style.fontFamily
                    font.pixelSize: Style.smallSize - 2
                    Accessible.name: row.sending ? qsTr("Enviando") : qsTr("Enviado")
                }
            }
        }
    }
}
