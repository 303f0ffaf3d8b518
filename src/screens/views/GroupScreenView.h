#pragma once
// The group screen (PanelChats): the open group's details (its codes to join among them, with a
// button that copies the long code and one that shares an invitation) and state icon, the draw's failure
// text, the button of the group menu, and the group's chat list in three slots (the group chat;
// the chat with the user's hidden giver; the chat in which the user gives, hidden).
//
// The details show the stored texts as they are; the labels beside them are design-time texts.
// `ImageChatCard` and `TextChatCard` carry the theme's colours for the chat items, which are made later
// and follow the theme through them. Use on the main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ItemList.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::screens {

class GroupScreenView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Panel, PanelChats)
    QUORREL_VIEW_ELEMENT(Button, BtBackGroup)
    QUORREL_VIEW_ELEMENT(Button, BtMenuGroup)
    QUORREL_VIEW_ELEMENT(Text, TextGroupName)
    QUORREL_VIEW_ELEMENT(Image, ImageGroupState)
    QUORREL_VIEW_ELEMENT(Panel, PanelGroupDetails)
    QUORREL_VIEW_ELEMENT(Text, TextLabelDrawDate)
    QUORREL_VIEW_ELEMENT(Text, TextGroupDrawDate)
    QUORREL_VIEW_ELEMENT(Text, TextLabelGiftDate)
    QUORREL_VIEW_ELEMENT(Text, TextGroupGiftDate)
    QUORREL_VIEW_ELEMENT(Text, TextLabelRealDrawDate)
    QUORREL_VIEW_ELEMENT(Text, TextGroupRealDrawDate)
    QUORREL_VIEW_ELEMENT(Text, TextLabelPresupuesto)
    QUORREL_VIEW_ELEMENT(Text, TextGroupPresupuesto)
    QUORREL_VIEW_ELEMENT(Text, TextPreviousEdition)
    QUORREL_VIEW_ELEMENT(Text, TextLabelGroupCode)
    QUORREL_VIEW_ELEMENT(Text, TextGroupShortCode)
    QUORREL_VIEW_ELEMENT(Text, TextLabelGroupLongCode)
    QUORREL_VIEW_ELEMENT(Text, TextGroupCode)
    QUORREL_VIEW_ELEMENT(Button, BtCopyGroupCode)
    // Hands a ready invitation (name, codes, how to join) to the platform's share.
    QUORREL_VIEW_ELEMENT(Button, BtShareGroupCode)
    QUORREL_VIEW_ELEMENT(Text, _raffleResultText)
    // "Te toca regalar a <receiver>" once the draw has paired the signed-in user; hidden otherwise.
    QUORREL_VIEW_ELEMENT(Text, TextMyReceiver)
    QUORREL_VIEW_ELEMENT(Text, TextChatsTitle)
    QUORREL_VIEW_ELEMENT(ItemList, GlobalSlot)
    QUORREL_VIEW_ELEMENT(ItemList, VisibleSlot)
    QUORREL_VIEW_ELEMENT(ItemList, InvisibleSlot)
    QUORREL_VIEW_ELEMENT(Image, ImageChatCard)
    QUORREL_VIEW_ELEMENT(Text, TextChatCard)

public:
    explicit GroupScreenView(QObject* parent = nullptr);

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::screens
