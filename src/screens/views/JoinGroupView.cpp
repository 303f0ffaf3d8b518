/*
 * Builds the panel for joining a group by its code, as two nested panels with the texts, the code
 * field and the two buttons inside the inner one. The constructor works from the outside in, since
 * each element is given its parent when created. It then fills the theme and text-fitting tables
 * that `design()` returns.
 */
#include "screens/views/JoinGroupView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::screens {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;
using TextType = TextBestFit::TextType;

JoinGroupView::JoinGroupView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("JoinGroupView"));
    PanelJoinGroup = new Panel("PanelJoinGroup", this, hidden);
    // Created without the hidden flag: only the outer panel starts hidden, so opening the view
    // does not need a second switch on the card.
    PanelJoinGroupCard = new Panel("PanelJoinGroupCard", PanelJoinGroup);
    TextJoinGroupTitle =
        textWith(new Text("TextJoinGroupTitle", PanelJoinGroupCard), wording("JoinGroupView", "Unirse a un grupo"));
    TextJoinGroupInfo = textWith(new Text("TextJoinGroupInfo", PanelJoinGroupCard),
                                 wording("JoinGroupView", "Escribe el código del grupo que te han pasado."));
    IFCodeJoinGroup =
        fieldWith(new InputField("IFCodeJoinGroup", PanelJoinGroupCard), wording("JoinGroupView", "Código del grupo"));
    BtRealJoinGroup = buttonWith(new Button("BtRealJoinGroup", PanelJoinGroupCard), wording("JoinGroupView", "Unirme"));
    BtBackJoinGroup =
        buttonWith(new Button("BtBackJoinGroup", PanelJoinGroupCard), wording("JoinGroupView", "Cancelar"));

    // BtRealJoinGroup takes the BUTTON slot alone, while BtBackJoinGroup takes a background slot
    // and so needs a second row for its label's font. IFCodeJoinGroup has no row in either table.
    _design.themedElements = {
        {PanelJoinGroup, ThemeDetailObject::ALPHA_NOT_FULLY},
        {PanelJoinGroupCard, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextJoinGroupTitle, ThemeDetailObject::MAIN_FONT},
        {TextJoinGroupInfo, ThemeDetailObject::MAIN_FONT},
        {BtRealJoinGroup, ThemeDetailObject::BUTTON},
        {BtBackJoinGroup, ThemeDetailObject::MAIN_BACKGROUND},
        {BtBackJoinGroup->label(), ThemeDetailObject::MAIN_FONT},
    };
    _design.fittedTexts = {{TextJoinGroupTitle, TextType::Header}, {TextJoinGroupInfo, TextType::Info}};
}

} // namespace quorrel::screens
