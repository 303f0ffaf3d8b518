/*
 * Builds the home view's elements and records how the design applies to them. The constructor
 * creates the outer panel first, then what sits inside it, then the menu panel and its buttons,
 * because each element takes its parent as a constructor argument. Once they exist, it fills the
 * two tables of `_design`, which `design()` hands out by const reference.
 */
#include "screens/views/HomeView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::screens {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;
using TextType = TextBestFit::TextType;

HomeView::HomeView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("HomeView"));
    PanelGroups = new Panel("PanelGroups", this, hidden);
    TextGroupsTitle = textWith(new Text("TextGroupsTitle", PanelGroups), wording("HomeView", "Mis grupos"));
    TextGroupsEmpty = textWith(new Text("TextGroupsEmpty", PanelGroups),
                               wording("HomeView", "Todavía no tienes grupos de amigo invisible."));
    BtEmptyNewGroup = buttonWith(new Button("BtEmptyNewGroup", PanelGroups), wording("HomeView", "Crear grupo"));
    BtEmptyJoinGroup =
        buttonWith(new Button("BtEmptyJoinGroup", PanelGroups), wording("HomeView", "Unirme con un código"));
    // Created with Label::None, so its theme entry below is BUTTON_WITHOUT_TEXT with no font entry
    // beside it. Its parent is PanelGroups, not PanelMenu, so it stays outside the panel that
    // starts hidden.
    BtMenu = new Button("BtMenu", PanelGroups, shown, Button::Label::None);
    PanelMenu = new Panel("PanelMenu", PanelGroups, hidden);
    BtProfile = buttonWith(new Button("BtProfile", PanelMenu), wording("HomeView", "Perfil"));
    BtAjustes = buttonWith(new Button("BtAjustes", PanelMenu), wording("HomeView", "Ajustes"));
    BtMoreInfo = buttonWith(new Button("BtMoreInfo", PanelMenu), wording("HomeView", "Información"));
    BtSignOut = buttonWith(new Button("BtSignOut", PanelMenu), wording("HomeView", "Cerrar sesión"));

    // The rows copy the pointers and call `label()`, so this must come after the elements are
    // created. A menu button takes two rows, background and label font; BtEmptyNewGroup and
    // BtEmptyJoinGroup take a single BUTTON row.
    _design.themedElements = {
        {PanelGroups, ThemeDetailObject::MAIN_BACKGROUND},   {TextGroupsTitle, ThemeDetailObject::HEADER_FONT},
        {TextGroupsEmpty, ThemeDetailObject::MAIN_FONT},     {BtMenu, ThemeDetailObject::BUTTON_WITHOUT_TEXT},
        {PanelMenu, ThemeDetailObject::MENU_BACKGROUND},     {BtProfile, ThemeDetailObject::MENU_BACKGROUND},
        {BtProfile->label(), ThemeDetailObject::MENU_FONT},  {BtAjustes, ThemeDetailObject::MENU_BACKGROUND},
        {BtAjustes->label(), ThemeDetailObject::MENU_FONT},  {BtMoreInfo, ThemeDetailObject::MENU_BACKGROUND},
        {BtMoreInfo->label(), ThemeDetailObject::MENU_FONT}, {BtSignOut, ThemeDetailObject::MENU_BACKGROUND},
        {BtSignOut->label(), ThemeDetailObject::MENU_FONT},  {BtEmptyNewGroup, ThemeDetailObject::BUTTON},
        {BtEmptyJoinGroup, ThemeDetailObject::BUTTON},
    };
    _design.fittedTexts = {
        {TextGroupsTitle, TextType::Header},
        {TextGroupsEmpty, TextType::Info},
    };
}

} // namespace quorrel::screens
