import QtQuick
import Quorrel.Ui as Ui

// Makes the panel it is put in modal. Over the panel's whole area it takes every pointer event
// (presses, taps, drags, the wheel, hovering), and while the panel shows it keeps the keyboard:
// keys go to the panel's own fields or nowhere, never to a field beneath. While its page is
// disabled (something lies over it) it claims nothing. Put it first in the panel, under the
// panel's contents. The topmost shown panel with a blocker is the one Tab goes round and Escape
// closes (KeyboardNavigation).
MouseArea {
    id: blocker

    // Marks the panel this sits in as a modal one for the other blockers.
    readonly property bool modalBlocker: true
    // A full page over nothing that takes keys (a page, not a dialog) leaves the keyboard alone.
    property bool keyboard: true
    // What Escape presses while this panel is the topmost: its back or cancel control.
    property Ui.Button cancel: null
    // What Enter presses while the panel itself holds the keyboard (none of its controls has it).
    property Ui.Button accept: null

    anchors.fill: parent
    acceptedButtons: Qt.AllButtons
    hoverEnabled: true
    preventStealing: true
    onWheel: (wheel) => { wheel.accepted = true }

    Keys.onPressed: (event) => {
        event.accepted = true
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && Style.canPress(blocker.accept))
            blocker.accept.click()
    }
    Keys.onReleased: (event) => { event.accepted = true }

    // Whether `item` sits inside a shown modal panel (this one or another).
    function insideModal(item) {
        for (let node = item; node; node = node.parent) {
            for (let i = 0; i < node.children.length; ++i) {
                const child = node.children[i]
                if (child.modalBlocker === true && child.keyboard === true && child.visible)
                    return true
            }
        }
        return false
    }

    // Whether this blocker and every item above it are enabled (`enabled` reads an item's own setting).
    function pageEnabled() {
        for (let node = blocker; node; node = node.parent) {
            if (!node.enabled)
                return false
        }
        return true
    }

    // A page disabled because another lies over it (Main.qml) leaves the keyboard to that one: the
    // group screen beneath the editor would otherwise take every key typed into the editor.
    function claimKeyboard() {
        if (!blocker.visible || !blocker.keyboard || !blocker.pageEnabled())
            return
        const focused = blocker.Window.activeFocusItem
        if (focused === null || !blocker.insideModal(focused))
            blocker.forceActiveFocus()
    }

    onVisibleChanged: claimKeyboard()
    onEnabledChanged: claimKeyboard()
    Component.onCompleted: claimKeyboard()

    Connections {
        target: blocker.Window.window
        // Tab or a script may move the focus beneath the panel: it comes back.
        function onActiveFocusItemChanged() { blocker.claimKeyboard() }
    }
}
