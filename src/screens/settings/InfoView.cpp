/*
 * Builds the information panel's element tree and describes its styling. The constructor makes
 * parents before children, because each child is handed its parent, and then fills _design with
 * theme roles and fitted texts that refer to those elements. No button gets an action here;
 * SettingsController wires them.
 */
#include "screens/settings/InfoView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::settings {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;
using TextType = TextBestFit::TextType;

InfoView::InfoView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("InfoView"));
    // Starts hidden; SettingsController::ShowMoreInfo makes it visible.
    PanelInfo = new Panel("PanelInfo", this, hidden);
    TextInfoTitle = textWith(new Text("TextInfoTitle", PanelInfo), tr("Información"));
    PanelInfoHelp = new Panel("PanelInfoHelp", PanelInfo);
    TextInfoHelp = textWith(new Text("TextInfoHelp", PanelInfoHelp),
                            tr("¿Primera vez en Quorrel? Repasa en un minuto cómo se organiza un amigo invisible."));
    BtAyuda = buttonWith(new Button("BtAyuda", PanelInfoHelp), tr("Ver la guía"));
    PanelInfoLinks = new Panel("PanelInfoLinks", PanelInfo);
    BtCondicionesUso = buttonWith(new Button("BtCondicionesUso", PanelInfoLinks), tr("Política de privacidad"));
    BtVideoTutorial = buttonWith(new Button("BtVideoTutorial", PanelInfoLinks), tr("Vídeos tutoriales"));
    BtDonaciones = buttonWith(new Button("BtDonaciones", PanelInfoLinks), tr("Donaciones"));
    BtValoracion = buttonWith(new Button("BtValoracion", PanelInfoLinks), tr("Valora la app"));
    BtLinkPortfolio = buttonWith(new Button("BtLinkPortfolio", PanelInfoLinks), tr("Web del autor"));
    BtLinkUpdate = buttonWith(new Button("BtLinkUpdate", PanelInfoLinks), tr("Descargar la última versión"));
    // QUORREL_VERSION has to be a string literal macro, since QStringLiteral accepts nothing else;
    // arg puts it in place of %1.
    TextVersion = textWith(new Text("TextVersion", PanelInfo), tr("Quorrel %1").arg(QStringLiteral(QUORREL_VERSION)));
    BtBackInfo = new Button("BtBackInfo", PanelInfo, shown, Button::Label::None);

    // This assignment replaces the whole list, so it must stay ahead of the loop that appends the
    // links.
    _design.themedElements = {
        {PanelInfo, ThemeDetailObject::MAIN_BACKGROUND},
        {TextInfoTitle, ThemeDetailObject::HEADER_FONT},
        {PanelInfoHelp, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextInfoHelp, ThemeDetailObject::MAIN_FONT},
        {BtAyuda, ThemeDetailObject::BUTTON},
        {PanelInfoLinks, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextVersion, ThemeDetailObject::MAIN_FONT},
        {BtBackInfo, ThemeDetailObject::BUTTON_WITHOUT_TEXT},
    };
    // Links are styled as rows, not as buttons: each adds one entry for itself and one for its
    // label, so six links bring the 8 entries above to 20. A new link belongs in this list too, or
    // it stays without a theme role.
    for (Button* link :
         {BtCondicionesUso, BtVideoTutorial, BtDonaciones, BtValoracion, BtLinkPortfolio, BtLinkUpdate}) {
        _design.themedElements.push_back({link, ThemeDetailObject::MAIN_BACKGROUND2});
        _design.themedElements.push_back({link->label(), ThemeDetailObject::MAIN_FONT});
    }
    _design.fittedTexts = {
        {TextInfoTitle, TextType::Header},
        {TextInfoHelp, TextType::Info},
    };
}

} // namespace quorrel::settings
