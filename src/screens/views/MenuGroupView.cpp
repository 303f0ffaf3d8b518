/*
 * Builds the group menu: one hidden panel and its entry buttons. The constructor creates the
 * buttons first and then walks `entries()` to give each the same pair of theme rows. `entries()`
 * is therefore both the menu's order and the source of its theming, and it can be used only after
 * the buttons have been assigned.
 */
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
    BtShowPlayers = buttonWith(new Button("BtShowPlayers", PanelMenuGroup), wording("MenuGroupView", "Participantes"));
    // Entries created hidden, like this one, stay out of the menu until other code shows them.
    // BtShowPlayers, BtShareLink, BtLeaveGroup and BtExclusions are created without that flag.
    BtRaffleResult =
        buttonWith(new Button("BtRaffleResult", PanelMenuGroup, hidden), wording("MenuGroupView", "¿A quién regalo?"));
    BtShowRaffleResult = buttonWith(new Button("BtShowRaffleResult", PanelMenuGroup, hidden),
                                    wording("MenuGroupView", "Ver todas las parejas"));
    BtShareLink =
        buttonWith(new Button("BtShareLink", PanelMenuGroup), wording("MenuGroupView", "Copiar código del grupo"));
    BtRaffle = buttonWith(new Button("BtRaffle", PanelMenuGroup, hidden), wording("MenuGroupView", "Hacer el sorteo"));
    BtPublishRaffle = buttonWith(new Button("BtPublishRaffle", PanelMenuGroup, hidden),
                                 wording("MenuGroupView", "Publicar el sorteo"));
    BtEditGroup =
        buttonWith(new Button("BtEditGroup", PanelMenuGroup, hidden), wording("MenuGroupView", "Editar grupo"));
    BtStoreGroup =
        buttonWith(new Button("BtStoreGroup", PanelMenuGroup, hidden), wording("MenuGroupView", "Archivar grupo"));
    BtLeaveGroup = buttonWith(new Button("BtLeaveGroup", PanelMenuGroup), wording("MenuGroupView", "Abandonar grupo"));
    BtExclusions = buttonWith(new Button("BtExclusions", PanelMenuGroup), wording("MenuGroupView", "Exclusiones"));
    BtRepeatExchange = buttonWith(new Button("BtRepeatExchange", PanelMenuGroup, hidden),
                                  wording("MenuGroupView", "Repetir el intercambio"));

    _design.themedElements = {{PanelMenuGroup, ThemeDetailObject::MENU_BACKGROUND}};
    // Each entry adds a background row and a label font row, so the panel's row and 11 entries
    // make 1 + 2 × 11 = 23 rows. A button left out of `entries()` would get no theme row.
    for (Button* entry : entries()) {
        _design.themedElements.push_back({entry, ThemeDetailObject::MENU_BACKGROUND});
        _design.themedElements.push_back({entry->label(), ThemeDetailObject::MENU_FONT});
    }
}

QList<Button*> MenuGroupView::entries() const
{
    // This order is independent of the order of creation: BtExclusions is created after
    // BtLeaveGroup but listed second. The list is built anew on each call and includes hidden
    // entries, so a caller that wants only the visible ones must filter it.
    return {BtShowPlayers,   BtExclusions, BtRaffleResult,   BtShowRaffleResult, BtShareLink, BtRaffle,
            BtPublishRaffle, BtEditGroup,  BtRepeatExchange, BtStoreGroup,       BtLeaveGroup};
}

} // namespace quorrel::screens
