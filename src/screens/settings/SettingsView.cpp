/*
 * Builds the settings panel in its starting state. The constructor creates the elements container
 * by container, gives the fixed texts their wording, and then records in `_design` which elements
 * take a theme role and which texts are fitted. No press is handled and no preference is read
 * here: SettingsController receives this view by reference and acts on its elements.
 */
#include "screens/settings/SettingsView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::settings {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;
using TextType = TextBestFit::TextType;

SettingsView::SettingsView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("SettingsView"));
    // Each element takes its container as a constructor argument, so a panel must be assigned
    // before anything inside it is made. This is the one element given `hidden`; the sections
    // inside need no hiding of their own.
    PanelAjustes = new Panel("PanelAjustes", this, hidden);
    TextAjustesTitle = textWith(new Text("TextAjustesTitle", PanelAjustes), wording("SettingsView", "Ajustes"));
    PanelThemes = new Panel("PanelThemes", PanelAjustes);
    TextThemes = textWith(new Text("TextThemes", PanelThemes), wording("SettingsView", "Tema"));
    BtThemeLight = buttonWith(new Button("BtThemeLight", PanelThemes), wording("SettingsView", "Claro"));
    BtThemeDark = buttonWith(new Button("BtThemeDark", PanelThemes), wording("SettingsView", "Oscuro"));
    BtThemeChristmas = buttonWith(new Button("BtThemeChristmas", PanelThemes), wording("SettingsView", "Navidad"));
    PanelLanguage = new Panel("PanelLanguage", PanelAjustes);
    TextLanguage = textWith(new Text("TextLanguage", PanelLanguage), wording("SettingsView", "Idioma"));
    // Each language is named in itself, whichever the app speaks.
    BtSpanish = buttonWith(new Button("BtSpanish", PanelLanguage), Wording::plain(QStringLiteral("Español")));
    BtEnglish = buttonWith(new Button("BtEnglish", PanelLanguage), Wording::plain(QStringLiteral("English")));
    PanelNotifications = new Panel("PanelNotifications", PanelAjustes);
    TextNotifications =
        textWith(new Text("TextNotifications", PanelNotifications), wording("SettingsView", "Notificaciones"));
    ToggleNotifications = new Toggle("ToggleNotifications", PanelNotifications, shown, true);
    TextNotificationsToggle = textWith(new Text("TextNotificationsToggle", PanelNotifications),
                                       wording("SettingsView", "Avisar de mensajes nuevos y fechas en el escritorio"));
    // Made with Label::None, so it gets no wording and is listed below as BUTTON_WITHOUT_TEXT.
    BtBackAjustes = new Button("BtBackAjustes", PanelAjustes, shown, Button::Label::None);

    // Until the controller marks them, the theme and language buttons look like pressable ones.
    for (Button* button : {BtThemeLight, BtThemeDark, BtThemeChristmas, BtSpanish, BtEnglish}) {
        // These five buttons are missing from `themedElements`, so a new theme or language button
        // has to join this loop to start with the same white and dark grey.
        button->background()->setColor(Qt::white);
        button->label()->setColor(QColor(50, 50, 50));
    }

    // The entries hold the pointers assigned above, so this list must stay after the last element
    // is created.
    _design.themedElements = {
        {PanelAjustes, ThemeDetailObject::MAIN_BACKGROUND},
        {TextAjustesTitle, ThemeDetailObject::HEADER_FONT},
        {PanelThemes, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextThemes, ThemeDetailObject::MAIN_FONT},
        {PanelLanguage, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextLanguage, ThemeDetailObject::MAIN_FONT},
        {PanelNotifications, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextNotifications, ThemeDetailObject::MAIN_FONT},
        {TextNotificationsToggle, ThemeDetailObject::MAIN_FONT},
        {BtBackAjustes, ThemeDetailObject::BUTTON_WITHOUT_TEXT},
    };
    // The notification switch's long caption is themed but not listed here.
    _design.fittedTexts = {
        {TextAjustesTitle, TextType::Header},
        {TextThemes, TextType::Info},
        {TextLanguage, TextType::Info},
        {TextNotifications, TextType::Info},
    };
}

} // namespace quorrel::settings
