#include "screens/views/PlayersView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::screens {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;

PlayersView::PlayersView(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("PlayersView"));
    PanelPlayers = new Panel("PanelPlayers", this, hidden);
    PlayerTitle = new Text("PlayerTitle", PanelPlayers);
    GridPlayers = new ItemList("GridPlayers", PanelPlayers);
    BtBackPlayers = new Button("BtBackPlayers", PanelPlayers, shown, Button::Label::None);
    ImageCard = new Image("ImageCard", PanelPlayers, shown, Qt::white);
    TextCard = new Text("TextCard", PanelPlayers);

    _design.themedElements = {
        {PanelPlayers, ThemeDetailObject::MAIN_BACKGROUND},
        {PlayerTitle, ThemeDetailObject::HEADER_FONT},
        {BtBackPlayers, ThemeDetailObject::BUTTON_WITHOUT_TEXT},
        {ImageCard, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextCard, ThemeDetailObject::MAIN_FONT},
    };
}

} // namespace quorrel::screens
