/*
 * Builds the two group lists and the menu entries beside them. The constructor makes the active
 * list and the entries directly under the view, puts the archived list in a hidden panel of its
 * own, and then records theme roles and the one fitted text in `_design`. Filling the lists and
 * opening the panel are left to the code that uses the view.
 */
#include "screens/views/GroupListView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::screens {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;
using TextType = TextBestFit::TextType;

GroupListView::GroupListView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("GroupListView"));
    // Parented to the view itself, since the panel around the active list belongs to HomeView.
    GridGroups = new ItemList("GridGroups", this);
    BtJoinGroup = buttonWith(new Button("BtJoinGroup", this), wording("GroupListView", "Unirse a un grupo"));
    BtStoredGroups = buttonWith(new Button("BtStoredGroups", this), wording("GroupListView", "Grupos archivados"));
    // Created before its title, empty-list text, list and back button, which take it as their
    // container.
    PanelStoredGroups = new Panel("PanelStoredGroups", this, hidden);
    TextStoredGroupsTitle =
        textWith(new Text("TextStoredGroupsTitle", PanelStoredGroups), wording("GroupListView", "Grupos archivados"));
    TextStoredGroupsEmpty = textWith(new Text("TextStoredGroupsEmpty", PanelStoredGroups),
                                     wording("GroupListView", "Aquí verás los grupos que archives."));
    GridStoredGroups = new ItemList("GridStoredGroups", PanelStoredGroups);
    BtBackStoredGroups = new Button("BtBackStoredGroups", PanelStoredGroups, shown, Button::Label::None);
    ImageGroupCard = new Image("ImageGroupCard", this, shown, Qt::white);
    TextGroupCard = new Text("TextGroupCard", this);

    // The menu entries need two rows each, one for the button's background role and one for its
    // label's font role. `label()` is called right here, so both buttons must already exist.
    _design.themedElements = {
        {BtJoinGroup, ThemeDetailObject::MENU_BACKGROUND},
        {BtJoinGroup->label(), ThemeDetailObject::MENU_FONT},
        {BtStoredGroups, ThemeDetailObject::MENU_BACKGROUND},
        {BtStoredGroups->label(), ThemeDetailObject::MENU_FONT},
        {PanelStoredGroups, ThemeDetailObject::MAIN_BACKGROUND},
        {TextStoredGroupsTitle, ThemeDetailObject::HEADER_FONT},
        {TextStoredGroupsEmpty, ThemeDetailObject::MAIN_FONT},
        {BtBackStoredGroups, ThemeDetailObject::BUTTON_WITHOUT_TEXT},
        {ImageGroupCard, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextGroupCard, ThemeDetailObject::MAIN_FONT},
    };
    _design.fittedTexts = {{TextStoredGroupsEmpty, TextType::Info}};
}

} // namespace quorrel::screens
