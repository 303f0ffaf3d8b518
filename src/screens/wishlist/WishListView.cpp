/*
 * Builds the elements of the wish lists once, in the constructor, and then gives them their theme
 * roles. Each panel is created before the elements that take it as parent. What depends on the
 * group, the list or the wish at hand starts hidden or without text, and WishListController fills
 * it in later.
 */
#include "WishListView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::wishlist {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;

WishListView::WishListView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("WishListView"));
    // The three entries have the view itself as parent, not PanelWishList, since they stand on the
    // group screen and in the chat's header while the page is closed. They stay hidden until the
    // controller has a group or chat they apply to.
    BtMyWishList = buttonWith(new Button("BtMyWishList", this, hidden), wording("WishListView", "Mi lista de deseos"));
    BtReceiverWishList =
        buttonWith(new Button("BtReceiverWishList", this, hidden), wording("WishListView", "Lista de deseos"));
    BtChatWishList = new Button("BtChatWishList", this, hidden, Button::Label::None);

    PanelWishList = new Panel("PanelWishList", this, hidden);
    BtBackWishList = new Button("BtBackWishList", PanelWishList, shown, Button::Label::None);
    // No wording here: ShowList sets the title for the list it opens, and Render sets the empty
    // notice and the count.
    TextWishListTitle = new Text("TextWishListTitle", PanelWishList);
    TextWishListEmpty = new Text("TextWishListEmpty", PanelWishList, hidden);
    TextWishCount = new Text("TextWishCount", PanelWishList, hidden);
    GridWishes = new ItemList("GridWishes", PanelWishList);
    // The controller shows it only before the draw, once at least one other member has been
    // listed.
    GridWishOwners = new ItemList("GridWishOwners", PanelWishList, hidden);
    BtAddWish = buttonWith(new Button("BtAddWish", PanelWishList, hidden), wording("WishListView", "Añadir deseo"));
    // The controller passes these two to its row templates: the image to the wish rows, the text
    // to the rows of both lists.
    ImageWishCard = new Image("ImageWishCard", PanelWishList, shown, Qt::white);
    TextWishCard = new Text("TextWishCard", PanelWishList);

    PanelWishDetail = new Panel("PanelWishDetail", this, hidden);
    TextWishDetail = new Text("TextWishDetail", PanelWishDetail);
    TextWishDetailPrice = new Text("TextWishDetailPrice", PanelWishDetail, hidden);
    // OpenDetail makes the label from the link's host; without a host the button stays hidden.
    BtOpenWishLink = new Button("BtOpenWishLink", PanelWishDetail, hidden);
    BtEditWish = buttonWith(new Button("BtEditWish", PanelWishDetail, hidden), wording("WishListView", "Editar"));
    BtCloseWishDetail = buttonWith(new Button("BtCloseWishDetail", PanelWishDetail), wording("WishListView", "Cerrar"));

    PanelWishEditor = new Panel("PanelWishEditor", this, hidden);
    TextWishEditorTitle = new Text("TextWishEditorTitle", PanelWishEditor);
    IFWishText =
        fieldWith(new InputField("IFWishText", PanelWishEditor), wording("WishListView", "¿Qué te gustaría recibir?"));
    IFWishLink = fieldWith(new InputField("IFWishLink", PanelWishEditor),
                           wording("WishListView", "Enlace (opcional): https://…"));
    IFWishPrice = fieldWith(new InputField("IFWishPrice", PanelWishEditor),
                            wording("WishListView", "Precio aproximado (opcional)"));
    TextWishError = new Text("TextWishError", PanelWishEditor, hidden);
    BtSaveWish = buttonWith(new Button("BtSaveWish", PanelWishEditor), wording("WishListView", "Guardar"));
    // Shown by OpenEditor only for an existing wish, as a new one has nothing to remove yet.
    BtRemoveWish = buttonWith(new Button("BtRemoveWish", PanelWishEditor, hidden), wording("WishListView", "Quitar"));
    BtCancelWish = buttonWith(new Button("BtCancelWish", PanelWishEditor), wording("WishListView", "Cancelar"));

    // Comes last because the list takes the pointers set above. The two item lists and the three
    // input fields have no role here.
    _design.themedElements = {
        {BtMyWishList, ThemeDetailObject::BUTTON},
        {BtReceiverWishList, ThemeDetailObject::BUTTON},
        {BtChatWishList, ThemeDetailObject::BUTTON_WITHOUT_TEXT},
        {PanelWishList, ThemeDetailObject::MAIN_BACKGROUND},
        {BtBackWishList, ThemeDetailObject::BUTTON_WITHOUT_TEXT},
        {TextWishListTitle, ThemeDetailObject::HEADER_FONT},
        {TextWishListEmpty, ThemeDetailObject::MAIN_FONT},
        {TextWishCount, ThemeDetailObject::MAIN_FONT},
        {BtAddWish, ThemeDetailObject::BUTTON},
        {ImageWishCard, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextWishCard, ThemeDetailObject::MAIN_FONT},
        {PanelWishDetail, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextWishDetail, ThemeDetailObject::MAIN_FONT},
        {TextWishDetailPrice, ThemeDetailObject::MAIN_FONT},
        {BtOpenWishLink, ThemeDetailObject::BUTTON},
        {BtEditWish, ThemeDetailObject::BUTTON},
        {BtCloseWishDetail, ThemeDetailObject::BUTTON},
        {PanelWishEditor, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextWishEditorTitle, ThemeDetailObject::MAIN_FONT},
        {TextWishError, ThemeDetailObject::MAIN_FONT},
        {BtSaveWish, ThemeDetailObject::BUTTON},
        {BtRemoveWish, ThemeDetailObject::BUTTON},
        {BtCancelWish, ThemeDetailObject::BUTTON},
    };
}

} // namespace quorrel::wishlist
