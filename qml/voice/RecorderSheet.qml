import QtQuick
import QtQuick.Layouts
import Quorrel.Voice

// The voice recorder (PanelAudioRecorder) over the chat screen: page 1 records, page 2 disguises
// the voice; the waveform card sits between the page's title and its controls on both pages.
UiPanel {
    id: sheet

    required property AudioRecorderView view
    readonly property color accent: view.BtStart.background.color
    readonly property color fontColor: view.TextRecordTitle.color

    element: sheet.view.PanelAudioRecorder
    anchors.fill: parent

    // The recorder covers the chat: nothing below it takes taps or keys.
    ModalBlocker { cancel: sheet.view.BtBackAudio }

    ReadableColumn { id: column }

    UiButton {
        id: back
        element: sheet.view.BtBackAudio
        kind: "back"
        anchors { left: column.left; top: parent.top; margins: 8 }
    }

    Item {
        id: page1
        objectName: sheet.view.Panel1.objectName
        visible: sheet.view.Panel1.visible
        anchors { left: column.left; right: column.right; top: back.bottom; bottom: parent.bottom; margins: Style.margin }

        UiText {
            id: recordTitle
            element: sheet.view.TextRecordTitle
            anchors { left: parent.left; right: parent.right; top: parent.top }
            horizontalAlignment: Text.AlignHCenter
            fallbackSize: 24
            font.bold: true
        }
        RecordingAnimation {
            id: recording
            animator: sheet.view.ImageAnimator
            count: sheet.view.TextCount
            accent: sheet.accent
            accentInk: sheet.view.BtStart.label.color
            anchors { horizontalCenter: parent.horizontalCenter; top: recordTitle.bottom; topMargin: 28 }
            width: Math.min(200, parent.width * 0.55)
            height: width
        }
        ColumnLayout {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            spacing: 12
            UiButton { element: sheet.view.BtStart; Layout.fillWidth: true }
            UiButton { element: sheet.view.BtStop; Layout.fillWidth: true }
            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                UiButton { element: sheet.view.BtPlay; kind: "outline"; Layout.fillWidth: true }
                UiButton { element: sheet.view.BtNext; Layout.fillWidth: true }
            }
        }
    }

    Item {
        id: page2
        objectName: sheet.view.Panel2.objectName
        visible: sheet.view.Panel2.visible
        anchors { left: column.left; right: column.right; top: back.bottom; bottom: parent.bottom; margins: Style.margin }

        UiText {
            id: effectsTitle
            element: sheet.view.TextEffectsTitle
            anchors { left: parent.left; right: parent.right; top: parent.top }
            horizontalAlignment: Text.AlignHCenter
            fallbackSize: 24
            font.bold: true
        }
        ColumnLayout {
            anchors { left: parent.left; right: parent.right; top: effectsTitle.bottom; topMargin: 16 + wave.height + 16 }
            spacing: 2
            VoiceToggle { element: sheet.view.Toogle1; label: sheet.view.TextToogle1; accent: sheet.accent; Layout.fillWidth: true }
            VoiceToggle { element: sheet.view.Toogle2; label: sheet.view.TextToogle2; accent: sheet.accent; Layout.fillWidth: true }
            VoiceToggle { element: sheet.view.Toogle3; label: sheet.view.TextToogle3; accent: sheet.accent; Layout.fillWidth: true }
            VoiceToggle { element: sheet.view.Toogle4; label: sheet.view.TextToogle4; accent: sheet.accent; Layout.fillWidth: true }
            UiText {
                element: sheet.view.TextPitch
                font.pixelSize: Style.bodySize + 1
                Layout.topMargin: 10
                Layout.fillWidth: true
            }
            PitchSlider {
                element: sheet.view.SliderPitch
                accent: sheet.accent
                fontColor: sheet.fontColor
                Layout.fillWidth: true
            }
        }
        // Side by side where the column is wide: a short, wide window keeps room for the effects.
        GridLayout {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            columns: width >= 480 ? 2 : 1
            columnSpacing: 12
            rowSpacing: 12
            UiButton { element: sheet.view.BtPlay2; kind: "outline"; Layout.fillWidth: true }
            UiButton { element: sheet.view.BtFinish; Layout.fillWidth: true }
        }
    }

    // Where the waveform shows while something plays: a quiet card with a flat line.
    Rectangle {
        visible: !wave.visible && (page1.visible ? sheet.view.BtPlay.visible : true)
        x: wave.x; y: wave.y; width: wave.width; height: wave.height
        radius: 10
        color: Style.withAlpha(sheet.fontColor, 0.06)
        Rectangle {
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
            height: 2
            color: Style.withAlpha(sheet.fontColor, 0.2)
        }
    }

    // Between the title and the controls, on either page.
    WaveformPicture {
        id: wave
        base: sheet.view.SoundWaveImage
        filled: sheet.view.SoundWaveImageFilled
        x: column.x + Style.margin
        y: page1.visible ? page1.y + recording.y + recording.height + 20 : page2.y + effectsTitle.height + 16
        width: column.width - 2 * Style.margin
        // A phone's proportion, no taller on a wide window, where the effects would run into the buttons.
        height: Math.min(width / 5, 72)
    }
}
