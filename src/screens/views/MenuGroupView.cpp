#include "screens/views/MenuGroupView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::screens {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;

MenuGroupView::MenuGroupView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("MenuGroupView"));
    PanelMenuGroup = new Panel("PanelMenuGroup", this, hidden);
    // Manager decides which entries show each time a group opens.
    BtShowPlayers = buttonWith(new Button("BtShowPlayers", PanelMenuGroup), tr("Participantes"));
    BtRaffleResult = buttonWith(new Button("BtRaffleResult", PanelMenuGroup, hidden), tr("¿A quién regalo?"));
    BtShowRaffleResult =
        buttonWith(new Button("BtShowRaffleResult", PanelMenuGroup, hidden), tr("Ver todas las parejas"));
    BtShareLink = buttonWith(new Button("BtShareLink", PanelMenuGroup), tr("Copiar código del grupo"));
    BtRaffle = buttonWith(new Button("BtRaffle", PanelMenuGroup, hidden), tr("Hacer el sorteo"));
    BtPublishRaffle = buttonWith(new Button("BtPublishRaffle", PanelMenuGroup, hidden), tr("Publicar el sorteo"));
    BtEditGroup = buttonWith(new Button("BtEditGroup", PanelMenuGroup, hidden), tr("Editar grupo"));
    BtStoreGroup = buttonWith(new Button("BtStoreGroup", PanelMenuGroup, hidden), tr("Archivar grupo"));
    BtLeaveGroup = buttonWith(new Button("BtLeaveGroup", PanelMenuGroup), tr("Abandonar grupo"));
    BtExclusions = buttonWith(new Button("BtExclusions", PanelMenuGroup), tr("Exclusiones"));
    BtRepeatExchange = buttonWith(new Button("BtRepeatExchange", PanelMenuGroup, hidden), tr("Repetir el intercambio"));

    _design.themedElements = {{PanelMenuGroup, ThemeDetailObject::MENU_BACKGROUND}};
    for (Button* entry : entries()) {
        _design.themedElements.push_back({entry, ThemeDetailObject::MENU_BACKGROUND});
        _design.themedElements.push_back({entry->label(), ThemeDetailObject::MENU_FONT});
    }
}

QList<Button*> MenuGroupView::entries() const
{
    return {BtShowPlayers,   BtExclusions, BtRaffleResult,   BtShowRaffleResult, BtShareLink, BtRaffle,
            BtPublishRaffle, BtEditGroup,  BtRepeatExchange, BtStoreGroup,       BtLeaveGroup};
}

} // namespace quorrel::screens
