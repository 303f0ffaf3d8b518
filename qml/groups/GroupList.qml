import QtQuick
import Quorrel.Screens

// The active group list of the home view (GroupListView, GridGroups): groups in name order; it
// scrolls. Put it in the home view under its header.
ListView {
    id: list

    required property GroupListView view

    objectName: view.GridGroups.objectName
    visible: view.GridGroups.visible
    model: view.GridGroups
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    topMargin: 10
    bottomMargin: 16
    CardColours { id: colours; card: list.view.ImageGroupCard; ink: list.view.TextGroupCard }

    delegate: GroupRow {
        width: ListView.view.width
    }
}
