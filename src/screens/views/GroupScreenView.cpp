/*
 * Builds the group screen in its starting state: header, details panel, draw texts and the three
 * chat slots. The constructor creates the elements from the outer panel inwards, then fills
 * `_design` with theme roles and fitted texts. Values that depend on the open group get no wording
 * here, while their captions do. The elements that apply only to some groups start hidden, so the
 * code that opens a group has to decide the visibility of each as well as its text.
 */
#include "screens/views/GroupScreenView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::screens {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;
using TextType = TextBestFit::TextType;

GroupScreenView::GroupScreenView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("GroupScreenView"));
    // Container of the whole screen: hiding it is enough to keep the elements below out of sight,
    // even those created as shown.
    PanelChats = new Panel("PanelChats", this, hidden);
    BtBackGroup = new Button("BtBackGroup", PanelChats, shown, Button::Label::None);
    BtMenuGroup = new Button("BtMenuGroup", PanelChats, shown, Button::Label::None);
    TextGroupName = new Text("TextGroupName", PanelChats);
    // Listed below with the same role as the back and menu buttons, BUTTON_WITHOUT_TEXT, so a
    // theme treats the state icon like the header's other icons.
    ImageGroupState = new Image("ImageGroupState", PanelChats, shown, Qt::white);
    // Second container, which must exist before the detail texts. A new detail needs a caption
    // with wording, a value without it, a theme entry for both and, if its value should be fitted,
    // an entry in `fittedTexts`.
    PanelGroupDetails = new Panel("PanelGroupDetails", PanelChats);
    TextLabelDrawDate =
        textWith(new Text("TextLabelDrawDate", PanelGroupDetails), wording("GroupScreenView", "Fecha del sorteo"));
    TextGroupDrawDate = new Text("TextGroupDrawDate", PanelGroupDetails);
    TextLabelGiftDate =
        textWith(new Text("TextLabelGiftDate", PanelGroupDetails), wording("GroupScreenView", "Entrega de regalos"));
    TextGroupGiftDate = new Text("TextGroupGiftDate", PanelGroupDetails);
    TextLabelRealDrawDate =
        textWith(new Text("TextLabelRealDrawDate", PanelGroupDetails), wording("GroupScreenView", "Sorteo realizado"));
    TextGroupRealDrawDate = new Text("TextGroupRealDrawDate", PanelGroupDetails);
    TextLabelPresupuesto =
        textWith(new Text("TextLabelPresupuesto", PanelGroupDetails), wording("GroupScreenView", "Presupuesto"));
    TextGroupPresupuesto = new Text("TextGroupPresupuesto", PanelGroupDetails);
    // "Edición anterior: …" for a group that repeats an exchange; hidden otherwise.
    TextPreviousEdition = new Text("TextPreviousEdition", PanelGroupDetails, hidden);
    TextLabelGroupCode =
        textWith(new Text("TextLabelGroupCode", PanelGroupDetails), wording("GroupScreenView", "Código para unirse"));
    // The short code ("K7QM-3XPA") and, below it, the long one; hidden while the group has no short code.
    TextGroupShortCode = new Text("TextGroupShortCode", PanelGroupDetails, hidden);
    // Starts hidden together with the short code, so the starting state is that of a group with
    // only a long code: "Código para unirse" then stands directly for TextGroupCode. Show or hide
    // this caption and TextGroupShortCode together, or the long code is left with the wrong
    // caption.
    TextLabelGroupLongCode = textWith(new Text("TextLabelGroupLongCode", PanelGroupDetails, hidden),
                                      wording("GroupScreenView", "Código largo"));
    TextGroupCode = new Text("TextGroupCode", PanelGroupDetails);
    BtCopyGroupCode =
        buttonWith(new Button("BtCopyGroupCode", PanelGroupDetails), wording("GroupScreenView", "Copiar código"));
    BtShareGroupCode =
        buttonWith(new Button("BtShareGroupCode", PanelGroupDetails), wording("GroupScreenView", "Compartir"));
    // Placed in PanelChats rather than in the details panel. It is not created hidden, unlike
    // TextMyReceiver, and has no wording to start with.
    _raffleResultText = new Text("_raffleResultText", PanelChats);
    TextMyReceiver = new Text("TextMyReceiver", PanelChats, hidden);
    TextChatsTitle = textWith(new Text("TextChatsTitle", PanelChats), wording("GroupScreenView", "Chats"));
    // Only the group chat's slot starts visible; the two one-to-one slots have to be shown by the
    // code that fills them.
    GlobalSlot = new ItemList("GlobalSlot", PanelChats);
    VisibleSlot = new ItemList("VisibleSlot", PanelChats, hidden);
    InvisibleSlot = new ItemList("InvisibleSlot", PanelChats, hidden);
    ImageChatCard = new Image("ImageChatCard", PanelChats, shown, Qt::white);
    TextChatCard = new Text("TextChatCard", PanelChats);

    // Built last because it copies the pointers assigned above; an entry for an element created
    // later would not point to it. The three chat slots are the only elements without a role, as
    // their items take their colours from ImageChatCard and TextChatCard.
    _design.themedElements = {
        {PanelChats, ThemeDetailObject::MAIN_BACKGROUND},
        {BtBackGroup, ThemeDetailObject::BUTTON_WITHOUT_TEXT},
        {BtMenuGroup, ThemeDetailObject::BUTTON_WITHOUT_TEXT},
        {TextGroupName, ThemeDetailObject::HEADER_FONT},
        {ImageGroupState, ThemeDetailObject::BUTTON_WITHOUT_TEXT},
        {PanelGroupDetails, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextLabelDrawDate, ThemeDetailObject::MAIN_FONT},
        {TextGroupDrawDate, ThemeDetailObject::MAIN_FONT},
        {TextLabelGiftDate, ThemeDetailObject::MAIN_FONT},
        {TextGroupGiftDate, ThemeDetailObject::MAIN_FONT},
        {TextLabelRealDrawDate, ThemeDetailObject::MAIN_FONT},
        {TextGroupRealDrawDate, ThemeDetailObject::MAIN_FONT},
        {TextLabelPresupuesto, ThemeDetailObject::MAIN_FONT},
        {TextGroupPresupuesto, ThemeDetailObject::MAIN_FONT},
        {TextPreviousEdition, ThemeDetailObject::MAIN_FONT},
        {TextLabelGroupCode, ThemeDetailObject::MAIN_FONT},
        {TextGroupShortCode, ThemeDetailObject::MAIN_FONT},
        {TextLabelGroupLongCode, ThemeDetailObject::MAIN_FONT},
        {TextGroupCode, ThemeDetailObject::MAIN_FONT},
        {BtCopyGroupCode, ThemeDetailObject::BUTTON},
        {BtShareGroupCode, ThemeDetailObject::BUTTON},
        {_raffleResultText, ThemeDetailObject::MAIN_FONT},
        {TextMyReceiver, ThemeDetailObject::MAIN_FONT},
        {TextChatsTitle, ThemeDetailObject::MAIN_FONT},
        {ImageChatCard, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextChatCard, ThemeDetailObject::MAIN_FONT},
    };
    // Only the three dates and the budget are fitted. Captions, codes, the group's name and the
    // previous edition are not in this list.
    _design.fittedTexts = {
        {TextGroupDrawDate, TextType::Data},
        {TextGroupGiftDate, TextType::Data},
        {TextGroupRealDrawDate, TextType::Data},
        {TextGroupPresupuesto, TextType::Data},
    };
}

} // namespace quorrel::screens
