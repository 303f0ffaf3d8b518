/*
 * Builds the information screen as a tree of elements under one panel, then records in _design
 * which theme detail each element takes and which texts are fitted. No press is handled here:
 * SettingsController adds the listeners to the buttons. Parents are made before their children,
 * since each child receives its parent in its constructor.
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
    // Starts hidden; SettingsController::ShowMoreInfo shows the screen through this panel alone.
    PanelInfo = new Panel("PanelInfo", this, hidden);
    TextInfoTitle = textWith(new Text("TextInfoTitle", PanelInfo), wording("InfoView", "Información"));
    PanelInfoHelp = new Panel("PanelInfoHelp", PanelInfo);
    TextInfoHelp = textWith(
        new Text("TextInfoHelp", PanelInfoHelp),
        wording("InfoView", "¿Primera vez en Quorrel? Repasa en un minuto cómo se organiza un amigo invisible."));
    BtAyuda = buttonWith(new Button("BtAyuda", PanelInfoHelp), wording("InfoView", "Ver la guía"));
    PanelInfoLinks = new Panel("PanelInfoLinks", PanelInfo);
    BtCondicionesUso =
        buttonWith(new Button("BtCondicionesUso", PanelInfoLinks), wording("InfoView", "Política de privacidad"));
    BtVideoTutorial =
        buttonWith(new Button("BtVideoTutorial", PanelInfoLinks), wording("InfoView", "Vídeos tutoriales"));
    BtDonaciones = buttonWith(new Button("BtDonaciones", PanelInfoLinks), wording("InfoView", "Donaciones"));
    BtValoracion = buttonWith(new Button("BtValoracion", PanelInfoLinks), wording("InfoView", "Valora la app"));
    BtLinkPortfolio = buttonWith(new Button("BtLinkPortfolio", PanelInfoLinks), wording("InfoView", "Web del autor"));
    BtLinkUpdate =
        buttonWith(new Button("BtLinkUpdate", PanelInfoLinks), wording("InfoView", "Descargar la última versión"));
    // QUORREL_VERSION has to be a macro that gives a string literal, as QStringLiteral accepts
    // nothing else; "1.2" would read "Quorrel 1.2".
    TextVersion = textWith(new Text("TextVersion", PanelInfo),
                           wording("InfoView", "Quorrel %1").arg(QStringLiteral(QUORREL_VERSION)));
    // Made without a label, hence its BUTTON_WITHOUT_TEXT entry in the list below.
    BtBackInfo = new Button("BtBackInfo", PanelInfo, shown, Button::Label::None);

    // This assignment replaces the whole list, so it must come before the loop that appends to it.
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
    // Each link adds two entries, one for the button and one for its label, so the six links bring
    // the eight entries above to twenty. A button added to this loop must have a label, since
    // label() is put in the list too.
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
