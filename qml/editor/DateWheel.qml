import QtQuick
import Quorrel.Ui as Ui

// One wheel of the date picker: its entries (a list of texts) under a scroll view element. The
// wheel snaps to an entry and reports, as the element's position, where its centre line lies in
// the run of entries (0 at the top of the first, 1 at the bottom of the last); the model picks
// the entry from that. It reports its starting position the first time it shows. A position set
// from outside (the automation channel) turns the wheel.
Item {
    id: wheel

    required property Ui.ScrollView element
    required property Ui.ItemList entries
    property color ink: "black"
    property color accent: "steelblue"
    readonly property int rowHeight: 44

    objectName: element.objectName
    visible: element.visible
    implicitHeight: rowHeight * 5
    clip: true

    Rectangle {
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 4 }
        height: wheel.rowHeight
        radius: 10
        color: Style.withAlpha(wheel.accent, 0.14)
        border.width: 1
        border.color: Style.withAlpha(wheel.accent, 0.45)
    }

    ListView {
        id: list
        anchors.fill: parent
        model: wheel.entries
        snapMode: ListView.SnapToItem
        preferredHighlightBegin: (height - wheel.rowHeight) / 2
        preferredHighlightEnd: (height + wheel.rowHeight) / 2
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 120
        boundsBehavior: Flickable.StopAtBounds
        property bool following: false
        property bool startReported: false

        // Outer ids are not seen in a delegate: the entries carry their themed colour themselves.
        delegate: Item {
            id: entry
            required property Ui.Text item
            width: ListView.view.width
            height: 44
            Text {
                anchors.centerIn: parent
                text: entry.item.text
                color: entry.item.color
                opacity: entry.item.fontSize >= 100 ? 1 : 0.55
                font.family: Style.fontFamily
                font.bold: entry.item.fontSize >= 100
                // The model's sizes (100 selected, 50 the others) scaled to the wheel.
                font.pixelSize: 8 + entry.item.fontSize * 0.14
            }
        }

        function report() {
            if (count === 0 || following) return
            const centre = contentY - originY + preferredHighlightBegin + wheel.rowHeight / 2
            const position = Math.max(0, Math.min(1, centre / (count * wheel.rowHeight)))
            if (Math.abs(position - wheel.element.position) > 1e-6)
                wheel.element.position = position
        }
        onContentYChanged: report()
        onCountChanged: { follow(); reportStart() }
        Component.onCompleted: reportStart()

        // The model starts with nothing selected. The first time the wheel shows, it reports the
        // entry in its middle line, so an unturned wheel holds the entry the person sees.
        function reportStart() {
            if (startReported || currentIndex < 0 || !wheel.visible) return
            startReported = true
            const centre = (currentIndex + 0.5) / count
            if (Math.abs(centre - wheel.element.position) > 1e-6)
                wheel.element.position = centre
        }
        onCurrentIndexChanged: reportStart()

        function follow() {
            if (count === 0) return
            const index = Math.max(0, Math.min(count - 1, Math.floor(wheel.element.position * count)))
            if (index !== currentIndex) {
                following = true
                currentIndex = index
                positionViewAtIndex(index, ListView.Center)
                following = false
                // A position past the last entry (1) shows the last one: it becomes that entry's
                // centre, so the model selects the entry the wheel shows.
                const centre = (index + 0.5) / count
                if (Math.floor(wheel.element.position * count) !== index)
                    wheel.element.position = centre
            }
        }
        Connections {
            target: wheel.element
            function onPositionChanged() { list.follow() }
        }
        Connections {
            target: wheel
            function onVisibleChanged() { list.reportStart() }
        }
    }
}
