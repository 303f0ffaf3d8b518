import QtQuick
import QtQuick.Layouts
import Quorrel.WishList

// The group screen's entries to the wish lists: one's own, and after the draw the list of the
// person one gives to.
ColumnLayout {
    id: entries

    required property WishListView view

    spacing: 8
    visible: view.BtMyWishList.visible || view.BtReceiverWishList.visible

    UiButton { element: entries.view.BtReceiverWishList; Layout.fillWidth: true }
    UiButton { element: entries.view.BtMyWishList; kind: "outline"; Layout.fillWidth: true }
}
