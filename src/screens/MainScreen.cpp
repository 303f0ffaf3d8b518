#include "screens/MainScreen.h"

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;
using TextType = TextBestFit::TextType;

namespace {

// Design-time helpers: an element with its text (labels, placeholders) set in one expression.
Text* textWith(Text* text, const QString& value) {
    text->setText(value);
    return text;
}

Button* buttonWith(Button* button, const QString& label) {
    button->label()->setText(label);
    return button;
}

InputField* fieldWith(InputField* field, const QString& placeholder, bool password = false) {
    field->setPlaceholder(placeholder);
    field->setPassword(password);
    return field;
}

} // namespace

MainScreen::MainScreen(QObject* parent) : QObject(parent) {
    login = new quorrel::screens::LoginView(this);

    constexpr bool hidden = false;
    constexpr bool shown = true;

    ImageBackground = new Image("ImageBackground", this, shown, Qt::white);
    ImageHeader = new Image("ImageHeader", this, shown, Qt::darkRed);

    PanelTitle = new Panel("PanelTitle", this, shown);
    TextTitleName = textWith(new Text("TextTitleName", PanelTitle), tr("Quorrel"));
    TextTitleTagline = textWith(new Text("TextTitleTagline", PanelTitle), tr("El amigo invisible de tu grupo"));
    TextDebugError = new Text("TextDebugError", PanelTitle, hidden);

    PanelDisplayName = new Panel("PanelDisplayName", this, hidden);
    TextProfileTitle = textWith(new Text("TextProfileTitle", PanelDisplayName), tr("Tu perfil"));
    PanelInfoDisplayName = new Panel("PanelInfoDisplayName", PanelDisplayName);
    TextEmail = new Text("TextEmail", PanelInfoDisplayName);
    TextDisplayName = new Text("TextDisplayName", PanelInfoDisplayName);
    BtChangeDisplayName = buttonWith(new Button("BtChangeDisplayName", PanelInfoDisplayName), tr("Cambiar nombre"));
    PanelChangeDisplayName = new Panel("PanelChangeDisplayName", PanelDisplayName, hidden);
    TextChangeDisplayName = textWith(new Text("TextChangeDisplayName", PanelChangeDisplayName),
                                     tr("¿Con qué nombre te verán tus amigos?"));
    InputFieldDisplayName = fieldWith(new InputField("InputFieldDisplayName", PanelChangeDisplayName), tr("Tu nombre"));
    BtAddDisplayName = buttonWith(new Button("BtAddDisplayName", PanelChangeDisplayName), tr("Guardar nombre"));
    BtBackDisplayName = new Button("BtBackDisplayName", PanelDisplayName, shown, Button::Label::None);

    PanelGroups = new Panel("PanelGroups", this, hidden);
    TextGroupsTitle = textWith(new Text("TextGroupsTitle", PanelGroups), tr("Mis grupos"));
    TextGroupsEmpty = textWith(new Text("TextGroupsEmpty", PanelGroups),
                               tr("Todavía no tienes grupos de amigo invisible."));
    BtMenu = new Button("BtMenu", PanelGroups, shown, Button::Label::None);
    PanelMenu = new Panel("PanelMenu", PanelGroups, hidden);
    BtProfile = buttonWith(new Button("BtProfile", PanelMenu), tr("Perfil"));

    PanelChats = new Panel("PanelChats", this, hidden);
    PanelMessages = new Panel("PanelMessages", this, hidden);
    PanelMenuGroup = new Panel("PanelMenuGroup", this, hidden);
    PanelJoinGroup = new Panel("PanelJoinGroup", this, hidden);
    PanelAudioRecorder = new Panel("PanelAudioRecorder", this, hidden);
    PanelInfo = new Panel("PanelInfo", this, hidden);
    PanelAjustes = new Panel("PanelAjustes", this, hidden);
    PanelContacts = new Panel("PanelContacts", this, hidden);
    BtBackContacts = buttonWith(new Button("BtBackContacts", PanelContacts), tr("Cerrar"));

    PanelMessage = new Image("PanelMessage", this, hidden);
    TextMessage = new Text("TextMessage", PanelMessage);
    PanelConfirmation = new Panel("PanelConfirmation", this, hidden);
    PanelConfirmationCard = new Panel("PanelConfirmationCard", PanelConfirmation);
    TextAction = new Text("TextAction", PanelConfirmationCard);
    BtCancel = buttonWith(new Button("BtCancel", PanelConfirmationCard), tr("Cancelar"));
    BtConfirm = buttonWith(new Button("BtConfirm", PanelConfirmationCard), tr("Aceptar"));

    // Which slot each themed element follows. Secondary buttons and link labels carry a separate
    // font slot on their label, since the BUTTON slot would give them the primary button's look.
    _design.themedElements = {
        {ImageBackground, ThemeDetailObject::IMAGE_BACKGROUND},
        {ImageHeader, ThemeDetailObject::HEADER_BACKGROUND},
        {PanelTitle, ThemeDetailObject::HEADER_BACKGROUND},
        {TextTitleName, ThemeDetailObject::HEADER_FONT},
        {TextTitleTagline, ThemeDetailObject::HEADER_FONT},
        {PanelDisplayName, ThemeDetailObject::MAIN_BACKGROUND},
        {TextProfileTitle, ThemeDetailObject::HEADER_FONT},
        {PanelInfoDisplayName, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextEmail, ThemeDetailObject::MAIN_FONT},
        {TextDisplayName, ThemeDetailObject::MAIN_FONT},
        {BtChangeDisplayName, ThemeDetailObject::BUTTON},
        {PanelChangeDisplayName, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextChangeDisplayName, ThemeDetailObject::MAIN_FONT},
        {BtAddDisplayName, ThemeDetailObject::BUTTON},
        {BtBackDisplayName, ThemeDetailObject::BUTTON_WITHOUT_TEXT},
        {PanelGroups, ThemeDetailObject::MAIN_BACKGROUND},
        {TextGroupsTitle, ThemeDetailObject::HEADER_FONT},
        {TextGroupsEmpty, ThemeDetailObject::MAIN_FONT},
        {BtMenu, ThemeDetailObject::BUTTON_WITHOUT_TEXT},
        {PanelMenu, ThemeDetailObject::MENU_BACKGROUND},
        {BtProfile, ThemeDetailObject::MENU_BACKGROUND},
        {BtProfile->label(), ThemeDetailObject::MENU_FONT},
        {PanelContacts, ThemeDetailObject::MAIN_BACKGROUND},
        {BtBackContacts, ThemeDetailObject::BUTTON},
        {PanelConfirmation, ThemeDetailObject::ALPHA_NOT_FULLY},
        {PanelConfirmationCard, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextAction, ThemeDetailObject::MAIN_FONT},
        {BtCancel, ThemeDetailObject::MAIN_BACKGROUND},
        {BtCancel->label(), ThemeDetailObject::MAIN_FONT},
        {BtConfirm, ThemeDetailObject::BUTTON},
    };
    _design.fittedTexts = {
        {TextProfileTitle, TextType::Header},
        {TextEmail, TextType::Data},
        {TextDisplayName, TextType::Data},
        {TextChangeDisplayName, TextType::Info},
        {TextGroupsTitle, TextType::Header},
        {TextGroupsEmpty, TextType::Info},
        {TextAction, TextType::Data},
    };
    _design.append(login->design());
}
