/*
 * Builds the elements of the group editor and the styling tables that go with them, all in the
 * constructor. Each element is created under the panel or view that holds it and kept in the
 * member of the same name; the theme and text-fitting lists in _design are then filled from those
 * members. The code connects no handlers and reads no input.
 */
#include "NewGroupView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::editor {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;
using TextType = TextBestFit::TextType;

// A parent is passed to each element as it is made, so panels have to be created before their
// contents: PanelNewGroup before the two steps, and each step before its captions, fields and
// buttons. Moving a child above its panel would pass on a pointer that is not set yet.
NewGroupView::NewGroupView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("NewGroupView"));
    // Parented to the view itself, not to PanelNewGroup, because this entry has to show while the
    // editor's panel is hidden.
    BtNewGroup = buttonWith(new Button("BtNewGroup", this), wording("NewGroupView", "Crear grupo"));
    PanelNewGroup = new Panel("PanelNewGroup", this, hidden);
    BtBack = new Button("BtBack", PanelNewGroup, shown, Button::Label::None);
    HeaderLabel = textWith(new Text("HeaderLabel", PanelNewGroup), wording("NewGroupView", "Crear grupo"));

    PanelStep1 = new Panel("PanelStep1", PanelNewGroup);
    TextNameCaption = textWith(new Text("TextNameCaption", PanelStep1), wording("NewGroupView", "Nombre del grupo"));
    TextNewGroupName = fieldWith(new InputField("TextNewGroupName", PanelStep1),
                                 wording("NewGroupView", "Amigo invisible de la oficina"));
    TextDrawDateCaption =
        textWith(new Text("TextDrawDateCaption", PanelStep1), wording("NewGroupView", "Fecha del sorteo"));
    IFDrawDate = fieldWith(new InputField("IFDrawDate", PanelStep1), wording("NewGroupView", "dd/mm/yyyy"));
    TextGiftDateCaption =
        textWith(new Text("TextGiftDateCaption", PanelStep1), wording("NewGroupView", "Fecha de entrega de regalos"));
    IFGiftDate = fieldWith(new InputField("IFGiftDate", PanelStep1), wording("NewGroupView", "dd/mm/yyyy"));
    TextPresupuestoCaption =
        textWith(new Text("TextPresupuestoCaption", PanelStep1), wording("NewGroupView", "Presupuesto"));
    IFPresupuesto = fieldWith(new InputField("IFPresupuesto", PanelStep1), wording("NewGroupView", "20 €"));
    BtNextStep1 = buttonWith(new Button("BtNextStep1", PanelStep1), wording("NewGroupView", "Crear grupo"));
    BtGoToStep2 = buttonWith(new Button("BtGoToStep2", PanelStep1), wording("NewGroupView", "Añadir contactos"));

    // Starts hidden while PanelStep1 does not, so the panel first appears on step 1.
    PanelStep2 = new Panel("PanelStep2", PanelNewGroup, hidden);
    TextContactsTitle =
        textWith(new Text("TextContactsTitle", PanelStep2), wording("NewGroupView", "Tus contactos en Quorrel"));
    // Gets no wording here and starts hidden; whoever shows it has to set its text first.
    TextContactsInfo = new Text("TextContactsInfo", PanelStep2, hidden);
    GridContacts = new ItemList("GridContacts", PanelStep2);
    BtNextStep2 = buttonWith(new Button("BtNextStep2", PanelStep2), wording("NewGroupView", "Crear grupo"));
    BtShareAppLink = buttonWith(new Button("BtShareAppLink", PanelStep2), wording("NewGroupView", "Invitar a Quorrel"));

    // Filled after all elements exist, since the entries copy the member pointers and
    // BtNewGroup->label() is called on the spot. A new element that should follow the theme needs
    // its own entry here.
    _design.themedElements = {
        {BtNewGroup, ThemeDetailObject::MENU_BACKGROUND},
        {BtNewGroup->label(), ThemeDetailObject::MENU_FONT},
        {PanelNewGroup, ThemeDetailObject::MAIN_BACKGROUND},
        {BtBack, ThemeDetailObject::BUTTON_WITHOUT_TEXT},
        {HeaderLabel, ThemeDetailObject::HEADER_FONT},
        {PanelStep1, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextNameCaption, ThemeDetailObject::MAIN_FONT},
        {TextDrawDateCaption, ThemeDetailObject::MAIN_FONT},
        {TextGiftDateCaption, ThemeDetailObject::MAIN_FONT},
        {TextPresupuestoCaption, ThemeDetailObject::MAIN_FONT},
        {BtNextStep1, ThemeDetailObject::BUTTON},
        {BtGoToStep2, ThemeDetailObject::BUTTON},
        {PanelStep2, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextContactsTitle, ThemeDetailObject::MAIN_FONT},
        {TextContactsInfo, ThemeDetailObject::MAIN_FONT},
        {BtNextStep2, ThemeDetailObject::BUTTON},
        {BtShareAppLink, ThemeDetailObject::BUTTON},
    };
    _design.fittedTexts = {
        {HeaderLabel, TextType::Header},
        {TextContactsTitle, TextType::Info},
        {TextContactsInfo, TextType::Info},
    };
}

} // namespace quorrel::editor
