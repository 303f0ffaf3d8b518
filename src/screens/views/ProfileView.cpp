/*
 * Builds the profile panel with two sibling cards, one showing the account's information and one
 * for editing the display name. The information card is available from the start and the editor is
 * hidden, so changing the name means switching between them from outside this class. The title and
 * the back button hang from the outer panel and belong to neither card. After creating the
 * elements, the constructor fills the theme and text-fitting tables for both cards together.
 */
#include "screens/views/ProfileView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::screens {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;
using TextType = TextBestFit::TextType;

ProfileView::ProfileView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ProfileView"));
    PanelDisplayName = new Panel("PanelDisplayName", this, hidden);
    TextProfileTitle = textWith(new Text("TextProfileTitle", PanelDisplayName), wording("ProfileView", "Tu perfil"));
    PanelInfoDisplayName = new Panel("PanelInfoDisplayName", PanelDisplayName);
    // This text and TextDisplayName get no wording, unlike the title and caption, because their
    // content is the account's own data and has to be set at run time.
    TextEmail = new Text("TextEmail", PanelInfoDisplayName);
    TextDisplayName = new Text("TextDisplayName", PanelInfoDisplayName);
    BtChangeDisplayName =
        buttonWith(new Button("BtChangeDisplayName", PanelInfoDisplayName), wording("ProfileView", "Cambiar nombre"));
    TextPhoneNumberCaption = textWith(new Text("TextPhoneNumberCaption", PanelInfoDisplayName),
                                      wording("ProfileView", "Teléfono (opcional)"));
    // The wording is a sample number showing the expected form, not a value to save; the caption
    // above says what the field is for.
    InputFieldPhoneNumber = fieldWith(new InputField("InputFieldPhoneNumber", PanelInfoDisplayName),
                                      wording("ProfileView", "+34 612 345 678"));
    BtSavePhoneNumber =
        buttonWith(new Button("BtSavePhoneNumber", PanelInfoDisplayName), wording("ProfileView", "Guardar teléfono"));
    BtProfileSignOut =
        buttonWith(new Button("BtProfileSignOut", PanelInfoDisplayName), wording("ProfileView", "Cerrar sesión"));
    BtDeleteAccount =
        buttonWith(new Button("BtDeleteAccount", PanelInfoDisplayName), wording("ProfileView", "Eliminar mi cuenta"));
    // A child of PanelDisplayName rather than of the information card, so that card can be hidden
    // while this one is shown. Its own children carry no hidden flag and need no separate
    // switching.
    PanelChangeDisplayName = new Panel("PanelChangeDisplayName", PanelDisplayName, hidden);
    TextChangeDisplayName = textWith(new Text("TextChangeDisplayName", PanelChangeDisplayName),
                                     wording("ProfileView", "¿Con qué nombre te verán tus amigos?"));
    InputFieldDisplayName =
        fieldWith(new InputField("InputFieldDisplayName", PanelChangeDisplayName), wording("ProfileView", "Tu nombre"));
    BtAddDisplayName =
        buttonWith(new Button("BtAddDisplayName", PanelChangeDisplayName), wording("ProfileView", "Guardar nombre"));
    // Parented to the outer panel so that one button serves both cards, and it can be hidden
    // without touching either of them. It has no label, hence BUTTON_WITHOUT_TEXT below and no
    // font row.
    BtBackDisplayName = new Button("BtBackDisplayName", PanelDisplayName, shown, Button::Label::None);

    _design.themedElements = {
        {PanelDisplayName, ThemeDetailObject::MAIN_BACKGROUND},
        {TextProfileTitle, ThemeDetailObject::HEADER_FONT},
        {PanelInfoDisplayName, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextEmail, ThemeDetailObject::MAIN_FONT},
        {TextDisplayName, ThemeDetailObject::MAIN_FONT},
        {BtChangeDisplayName, ThemeDetailObject::BUTTON},
        {TextPhoneNumberCaption, ThemeDetailObject::MAIN_FONT},
        {BtSavePhoneNumber, ThemeDetailObject::BUTTON},
        {BtProfileSignOut, ThemeDetailObject::BUTTON},
        // A link in the card's own ink: rarely wanted, so no button look of its own.
        {BtDeleteAccount, ThemeDetailObject::MAIN_BACKGROUND2},
        {BtDeleteAccount->label(), ThemeDetailObject::MAIN_FONT},
        {PanelChangeDisplayName, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextChangeDisplayName, ThemeDetailObject::MAIN_FONT},
        {BtAddDisplayName, ThemeDetailObject::BUTTON},
        {BtBackDisplayName, ThemeDetailObject::BUTTON_WITHOUT_TEXT},
    };
    // The account's address and name use the Data type, set apart from the fixed title (Header)
    // and the editor's question (Info).
    _design.fittedTexts = {
        {TextProfileTitle, TextType::Header},
        {TextEmail, TextType::Data},
        {TextDisplayName, TextType::Data},
        {TextChangeDisplayName, TextType::Info},
    };
}

} // namespace quorrel::screens
