#pragma once
// The group editor's view: the full-screen panel with its two steps. Step 1 holds the group's name,
// the draw and gift dates and the budget with the Next button (and a second button that goes on to
// the contacts); step 2 lists the contacts who have an account. The main menu's new-group entry
// lives here too, since it belongs to the editor.
//
// Elements only (docs/views.md); NewGroupController drives them. Use on the main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ItemList.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::editor {

class NewGroupView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Button, BtNewGroup)
    QUORREL_VIEW_ELEMENT(Panel, PanelNewGroup)
    QUORREL_VIEW_ELEMENT(Button, BtBack)
    QUORREL_VIEW_ELEMENT(Text, HeaderLabel)
    QUORREL_VIEW_ELEMENT(Panel, PanelStep1)
    QUORREL_VIEW_ELEMENT(Text, TextNameCaption)
    QUORREL_VIEW_ELEMENT(InputField, TextNewGroupName)
    QUORREL_VIEW_ELEMENT(Text, TextDrawDateCaption)
    QUORREL_VIEW_ELEMENT(InputField, IFDrawDate)
    QUORREL_VIEW_ELEMENT(Text, TextGiftDateCaption)
    QUORREL_VIEW_ELEMENT(InputField, IFGiftDate)
    QUORREL_VIEW_ELEMENT(Text, TextPresupuestoCaption)
    QUORREL_VIEW_ELEMENT(InputField, IFPresupuesto)
    QUORREL_VIEW_ELEMENT(Button, BtNextStep1)
    QUORREL_VIEW_ELEMENT(Button, BtGoToStep2)
    QUORREL_VIEW_ELEMENT(Panel, PanelStep2)
    QUORREL_VIEW_ELEMENT(Text, TextContactsTitle)
    QUORREL_VIEW_ELEMENT(Text, TextContactsInfo)
    QUORREL_VIEW_ELEMENT(ItemList, GridContacts)
    QUORREL_VIEW_ELEMENT(Button, BtNextStep2)
    QUORREL_VIEW_ELEMENT(Button, BtShareAppLink)

public:
    explicit NewGroupView(QObject* parent = nullptr);

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::editor
