/*
 * Builds the exclusions screen in its starting state: a title, an information text, the list of
 * exclusions and, in a nested panel, the form that adds one. The constructor creates the elements
 * first and then fills `_design` with their theme roles, which `design()` hands out read-only.
 * List contents and button reactions are not set here.
 */
#include "screens/views/ExclusionsView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::screens {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;

ExclusionsView::ExclusionsView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ExclusionsView"));
    // Must come before the elements below, which take this pointer as their container.
    PanelExclusions = new Panel("PanelExclusions", this, hidden);
    TextExclusionsTitle =
        textWith(new Text("TextExclusionsTitle", PanelExclusions), wording("ExclusionsView", "Exclusiones"));
    BtBackExclusions = new Button("BtBackExclusions", PanelExclusions, shown, Button::Label::None);
    TextExclusionsInfo = new Text("TextExclusionsInfo", PanelExclusions);
    GridExclusions = new ItemList("GridExclusions", PanelExclusions);
    // Hidden separately from the screen, so showing PanelExclusions does not by itself bring up
    // the form; whoever shows the screen for a user allowed to add must show this panel too.
    PanelAddExclusion = new Panel("PanelAddExclusion", PanelExclusions, hidden);
    TextGiverLabel =
        textWith(new Text("TextGiverLabel", PanelAddExclusion), wording("ExclusionsView", "Quién no regala"));
    GridGiverChoices = new ItemList("GridGiverChoices", PanelAddExclusion);
    TextReceiverLabel =
        textWith(new Text("TextReceiverLabel", PanelAddExclusion), wording("ExclusionsView", "A quién"));
    GridReceiverChoices = new ItemList("GridReceiverChoices", PanelAddExclusion);
    ToggleOneWay = new Toggle("ToggleOneWay", PanelAddExclusion);
    TextOneWay = textWith(new Text("TextOneWay", PanelAddExclusion), wording("ExclusionsView", "Solo en un sentido"));
    // Created without wording, as is TextExclusionsInfo, because neither has a fixed text in the
    // design.
    TextExclusionPreview = new Text("TextExclusionPreview", PanelAddExclusion);
    BtAddExclusion =
        buttonWith(new Button("BtAddExclusion", PanelAddExclusion), wording("ExclusionsView", "Añadir exclusión"));
    ImageExclusionCard = new Image("ImageExclusionCard", PanelExclusions, shown, Qt::white);
    TextExclusionCard = new Text("TextExclusionCard", PanelExclusions);

    // The three item lists and ToggleOneWay have no entry. The card picture and text repeat the
    // roles of the form's panel and its captions.
    _design.themedElements = {
        {PanelExclusions, ThemeDetailObject::MAIN_BACKGROUND},
        {TextExclusionsTitle, ThemeDetailObject::HEADER_FONT},
        {BtBackExclusions, ThemeDetailObject::BUTTON_WITHOUT_TEXT},
        {TextExclusionsInfo, ThemeDetailObject::MAIN_FONT},
        {PanelAddExclusion, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextGiverLabel, ThemeDetailObject::MAIN_FONT},
        {TextReceiverLabel, ThemeDetailObject::MAIN_FONT},
        {TextOneWay, ThemeDetailObject::MAIN_FONT},
        {TextExclusionPreview, ThemeDetailObject::MAIN_FONT},
        {BtAddExclusion, ThemeDetailObject::BUTTON},
        {ImageExclusionCard, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextExclusionCard, ThemeDetailObject::MAIN_FONT},
    };
}

} // namespace quorrel::screens
