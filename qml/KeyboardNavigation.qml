import QtQuick

// The window's keyboard habits. Tab and Shift+Tab go round the controls of the topmost panel (the
// last shown panel with a ModalBlocker in paint order, or the whole window when none shows), in
// the order they are laid out, and never reach what that panel covers. Escape presses that
// panel's cancel control (its back or cancel button, a menu's own button).
Item {
    id: navigation

    // The window's content item, over which the panels lie.
    required property Item content

    Shortcut {
        sequences: ["Tab"]
        onActivated: navigation.moveFocus(true)
    }
    Shortcut {
        sequences: ["Shift+Tab", "Backtab"]
        onActivated: navigation.moveFocus(false)
    }
    Shortcut {
        sequences: ["Escape"]
        onActivated: navigation.cancelTopmost()
    }

    // The blocker of the topmost shown panel whose page takes input, or null.
    function topmostBlocker() {
        let topmost = null
        const visit = (item) => {
            if (!item.visible)
                return
            if (item.modalBlocker === true && item.pageEnabled())
                topmost = item
            for (let i = 0; i < item.children.length; ++i)
                visit(item.children[i])
        }
        visit(content)
        return topmost
    }

    function inside(item, scope) {
        for (let node = item; node; node = node.parent) {
            if (node === scope)
                return true
        }
        return false
    }

    // The first (forward) or last control of `scope` that Tab reaches, or null.
    function edge(scope, forward) {
        const first = scope.nextItemInFocusChain(true)
        if (!first || !inside(first, scope))
            return null
        if (forward)
            return first
        // The scope's controls follow one another in the chain: the last is the one before it leaves.
        let last = first
        for (let item = first.nextItemInFocusChain(true), steps = 0;
             item && item !== first && inside(item, scope) && steps < 1000;
             item = item.nextItemInFocusChain(true), ++steps)
            last = item
        return last
    }

    function moveFocus(forward) {
        const blocker = topmostBlocker()
        const scope = blocker ? blocker.parent : content
        const current = navigation.Window.activeFocusItem
        let next = current && inside(current, scope) ? current.nextItemInFocusChain(forward) : null
        if (!next || next === current || !inside(next, scope))
            next = edge(scope, forward)
        if (next)
            next.forceActiveFocus(Qt.TabFocusReason)
    }

    function cancelTopmost() {
        const blocker = topmostBlocker()
        if (blocker && Style.canPress(blocker.cancel))
            blocker.cancel.click()
    }
}
