/*
 * Builds the participants panel, hidden at first, with its title, list, back button and card, and
 * gives five of the elements a theme role.
 */
#include "screens/views/PlayersView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::screens {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;

PlayersView::PlayersView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("PlayersView"));
    PanelPlayers = new Panel("PanelPlayers", this, hidden);
    PlayerTitle = new Text("PlayerTitle", PanelPlayers);
    GridPlayers = new ItemList("GridPlayers", PanelPlayers);
    // Created without a label, so it takes the role for buttons without text and needs no font
    // role.
    BtBackPlayers = new Button("BtBackPlayers", PanelPlayers, shown, Button::Label::None);
    ImagePlayerCard = new Image("ImagePlayerCard", PanelPlayers, shown, Qt::white);
    TextPlayerCard = new Text("TextPlayerCard", PanelPlayers);

    // GridPlayers gets no role of its own; the card's image and text have one each.
    _design.themedElements = {
        {PanelPlayers, ThemeDetailObject::MAIN_BACKGROUND},      {PlayerTitle, ThemeDetailObject::HEADER_FONT},
        {BtBackPlayers, ThemeDetailObject::BUTTON_WITHOUT_TEXT}, {ImagePlayerCard, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextPlayerCard, ThemeDetailObject::MAIN_FONT},
    };
}

} // namespace quorrel::screens
