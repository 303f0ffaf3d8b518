import QtQuick

// A page's readable column: at most Style.columnWidth wide and centred, the page's full height.
// A page lays its content in it; its background and header bar still span the window. On a phone
// the column is the whole page.
Item {
    anchors { top: parent.top; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
    width: Math.min(parent.width, Style.columnWidth)
}
