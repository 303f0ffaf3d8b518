#include "screens/settings/SettingsView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::settings {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;
using TextType = TextBestFit::TextType;

SettingsView::SettingsView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("SettingsView"));
    PanelAjustes = new Panel("PanelAjustes", this, hidden);
    TextAjustesTitle = textWith(new Text("TextAjustesTitle", PanelAjustes), tr("Ajustes"));
    PanelThemes = new Panel("PanelThemes", PanelAjustes);
    TextThemes = textWith(new Text("TextThemes", PanelThemes), tr("Tema"));
    BtThemeLight = buttonWith(new Button("BtThemeLight", PanelThemes), tr("Claro"));
    BtThemeDark = buttonWith(new Button("BtThemeDark", PanelThemes), tr("Oscuro"));
    BtThemeChristmas = buttonWith(new Button("BtThemeChristmas", PanelThemes), tr("Navidad"));
    PanelLanguage = new Panel("PanelLanguage", PanelAjustes);
    TextLanguage = textWith(new Text("TextLanguage", PanelLanguage), tr("Idioma"));
    BtEnglish = buttonWith(new Button("BtEnglish", PanelLanguage), QStringLiteral("English"));
    PanelNotifications = new Panel("PanelNotifications", PanelAjustes);
    TextNotifications = textWith(new Text("TextNotifications", PanelNotifications), tr("Notificaciones"));
    ToggleNotifications = new Toggle("ToggleNotifications", PanelNotifications, shown, true);
    TextNotificationsToggle = textWith(new Text("TextNotificationsToggle", PanelNotifications),
                                       tr("Avisar de mensajes nuevos y fechas en el escritorio"));
    BtBackAjustes = new Button("BtBackAjustes", PanelAjustes, shown, Button::Label::None);

    // Until the controller marks them, the theme buttons look like pressable ones.
    for (Button* button : {BtThemeLight, BtThemeDark, BtThemeChristmas}) {
        button->background()->setColor(Qt::white);
        button->label()->setColor(QColor(50, 50, 50));
    }

    _design.themedElements = {
        {PanelAjustes, ThemeDetailObject::MAIN_BACKGROUND},
        {TextAjustesTitle, ThemeDetailObject::HEADER_FONT},
        {PanelThemes, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextThemes, ThemeDetailObject::MAIN_FONT},
        {PanelLanguage, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextLanguage, ThemeDetailObject::MAIN_FONT},
        {BtEnglish, ThemeDetailObject::BUTTON},
        {PanelNotifications, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextNotifications, ThemeDetailObject::MAIN_FONT},
        {TextNotificationsToggle, ThemeDetailObject::MAIN_FONT},
        {BtBackAjustes, ThemeDetailObject::BUTTON_WITHOUT_TEXT},
    };
    _design.fittedTexts = {
        {TextAjustesTitle, TextType::Header},
        {TextThemes, TextType::Info},
        {TextLanguage, TextType::Info},
        {TextNotifications, TextType::Info},
    };
}

} // namespace quorrel::settings
