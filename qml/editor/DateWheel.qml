import QtQuick
import Quorrel.Ui as Ui

// One wheel of the date picker: its entries (a list of texts) under a scroll view element. The
// wheel snaps to an entry and reports, as the element's position, where its centre line lies in
// the run of entries (0 at the top of the first, 1 at the bottom of the last); the model picks
// the entry from that. It reports its starting position the first time it shows. A position set
// from outside (the automation channel) turns the wheel.
//
// Besides a flick, it turns one entry per mouse-wheel notch (a fine-grained wheel's deltas add up
// to a notch), with Up/Down, Page Up/Down (a wheel's height of entries) and Home/End while it
// has the keyboard, and to an entry that is clicked. It stops at both ends.
Item {
    id: wheel

    required property Ui.ScrollView element
    required property Ui.ItemList entries
    property color ink: "black"
    property color accent: "steelblue"
    readonly property int rowHeight: 44
    readonly property int pageRows: Math.max(1, Math.floor(height / rowHeight))
    // Wheel delta not yet turned into a step; one notch is 120 (eighths of a degree).
    property int pendingDelta: 0

    objectName: element.objectName
    visible: element.visible
    implicitHeight: rowHeight * 5
    clip: true
    activeFocusOnTab: true

    // What the wheel chooses ("Día", "Mes", "Año"), for assistive technology.
    required property string accessibleName
    Accessible.role: Accessible.List
    Accessible.name: accessibleName

    // Turns the wheel to entry `index` (held within the entries); false when it is there already.
    function turnTo(index) {
        const target = Math.max(0, Math.min(list.count - 1, index))
        if (list.count === 0 || target === list.currentIndex)
            return false
        list.currentIndex = target
        return true
    }
    function turnBy(rows) { return turnTo(list.currentIndex + rows) }

    Keys.onPressed: (event) => {
        switch (event.key) {
        case Qt.Key_Up: turnBy(-1); break
        case Qt.Key_Down: turnBy(1); break
        case Qt.Key_PageUp: turnBy(-pageRows); break
        case Qt.Key_PageDown: turnBy(pageRows); break
        case Qt.Key_Home: turnTo(0); break
        case Qt.Key_End: turnTo(list.count - 1); break
        default: return
        }
        event.accepted = true
    }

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
        // The last position this wheel reported: only other positions are followed.
        property real reported: -1

        // Outer ids are not seen in a delegate: the entries carry their themed colour themselves.
        delegate: Item {
            id: entry
            required property Ui.Text item
            required property int index
            width: ListView.view.width
            height: 44
            Accessible.role: Accessible.ListItem
            Accessible.name: entry.item.text
            Accessible.selected: entry.item.fontSize >= 100
            Text {
                anchors.centerIn: parent
                text: entry.item.text
                color: entry.item.color
                opacity: entry.item.fontSize >= 100 ? 1 : Style.mutedAlpha
                font.family: Style.fontFamily
                font.bold: entry.item.fontSize >= 100
                // The model's sizes (100 selected, 50 the others) scaled to the wheel.
                font.pixelSize: Style.scaled(8 + entry.item.fontSize * 0.14)
            }
            // A drag past the threshold is the list's flick; a tap picks this entry.
            TapHandler {
                onTapped: {
                    entry.ListView.view.parent.forceActiveFocus(Qt.MouseFocusReason)
                    entry.ListView.view.currentIndex = entry.index
                }
            }
        }

        function tell(position) {
            reported = position
            wheel.element.position = position
        }
        function report() {
            if (count === 0 || following) return
            // The first entry's top is the content's 0; the centre line lies the highlight's begin
            // and half a row below the view's top.
            const centre = contentY + preferredHighlightBegin + wheel.rowHeight / 2
            const position = Math.max(0, Math.min(1, centre / (count * wheel.rowHeight)))
            if (Math.abs(position - wheel.element.position) > 1e-6)
                tell(position)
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
                tell(centre)
        }
        onCurrentIndexChanged: reportStart()

        // A position set from outside turns the wheel; the wheel's own reports, made while it moves
        // between entries, must not stop it on the way.
        function follow() {
            if (count === 0 || wheel.element.position === reported) return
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
                    tell(centre)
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

    // Over the list, for the wheel only: presses and drags go through to the list and its entries.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: (event) => {
            event.accepted = true
            const delta = event.angleDelta.y
            if (delta === 0)
                return
            if ((delta > 0) !== (wheel.pendingDelta > 0))
                wheel.pendingDelta = 0
            wheel.pendingDelta += delta
            const notches = Math.trunc(wheel.pendingDelta / 120)
            if (notches === 0)
                return
            wheel.pendingDelta -= notches * 120
            // Away from the person goes up the list. At an end nothing is owed to a later turn.
            if (!wheel.turnBy(-notches))
                wheel.pendingDelta = 0
        }
    }

    FocusRing { inset: 0; radius: 10 }
}
