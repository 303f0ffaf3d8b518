#pragma once
// The wish lists: the entries on the group screen ("Mi lista de deseos", and after the draw the
// list of the person one gives to) and in the anonymous chat's header, the page that shows one
// member's list (PanelWishList, its rows in GridWishes), a wish's whole text (PanelWishDetail) and
// the editor of one's own wishes (PanelWishEditor). Elements only; WishListController drives them.
// Use on the main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ItemList.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::wishlist {

class WishListView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    // Entries.
    QUORREL_VIEW_ELEMENT(Button, BtMyWishList)
    QUORREL_VIEW_ELEMENT(Button, BtReceiverWishList)
    QUORREL_VIEW_ELEMENT(Button, BtChatWishList)
    // The list.
    QUORREL_VIEW_ELEMENT(Panel, PanelWishList)
    QUORREL_VIEW_ELEMENT(Button, BtBackWishList)
    QUORREL_VIEW_ELEMENT(Text, TextWishListTitle)
    QUORREL_VIEW_ELEMENT(Text, TextWishListEmpty)
    QUORREL_VIEW_ELEMENT(Text, TextWishCount)
    QUORREL_VIEW_ELEMENT(ItemList, GridWishes)
    // Before the draw: the other members, whose lists everyone reads.
    QUORREL_VIEW_ELEMENT(ItemList, GridWishOwners)
    QUORREL_VIEW_ELEMENT(Button, BtAddWish)
    QUORREL_VIEW_ELEMENT(Image, ImageWishCard)
    QUORREL_VIEW_ELEMENT(Text, TextWishCard)
    // One wish whole.
    QUORREL_VIEW_ELEMENT(Panel, PanelWishDetail)
    QUORREL_VIEW_ELEMENT(Text, TextWishDetail)
    QUORREL_VIEW_ELEMENT(Text, TextWishDetailPrice)
    QUORREL_VIEW_ELEMENT(Button, BtOpenWishLink)
    QUORREL_VIEW_ELEMENT(Button, BtEditWish)
    QUORREL_VIEW_ELEMENT(Button, BtCloseWishDetail)
    // The editor.
    QUORREL_VIEW_ELEMENT(Panel, PanelWishEditor)
    QUORREL_VIEW_ELEMENT(Text, TextWishEditorTitle)
    QUORREL_VIEW_ELEMENT(InputField, IFWishText)
    QUORREL_VIEW_ELEMENT(InputField, IFWishLink)
    QUORREL_VIEW_ELEMENT(InputField, IFWishPrice)
    QUORREL_VIEW_ELEMENT(Text, TextWishError)
    QUORREL_VIEW_ELEMENT(Button, BtSaveWish)
    QUORREL_VIEW_ELEMENT(Button, BtRemoveWish)
    QUORREL_VIEW_ELEMENT(Button, BtCancelWish)

public:
    explicit WishListView(QObject* parent = nullptr);

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::wishlist
