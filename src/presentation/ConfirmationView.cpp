/*
 * Builds the question panel as one nested hierarchy, then records in the design which theme slot
 * or size type its elements take. The outer panel starts hidden, and the question text is left
 * unset here.
 */
#include "presentation/ConfirmationView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::presentation {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;
using TextType = TextBestFit::TextType;

ConfirmationView::ConfirmationView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ConfirmationView"));
    PanelConfirmation = new Panel("PanelConfirmation", this, hidden);
    PanelConfirmationCard = new Panel("PanelConfirmationCard", PanelConfirmation);
    TextAction = new Text("TextAction", PanelConfirmationCard);
    BtCancel = buttonWith(new Button("BtCancel", PanelConfirmationCard), wording("ConfirmationView", "Cancelar"));
    BtConfirm = buttonWith(new Button("BtConfirm", PanelConfirmationCard), wording("ConfirmationView", "Aceptar"));

    // Filled after the elements exist, because it stores their pointers. BtCancel's label needs
    // its own entry: MAIN_BACKGROUND colours only an image, while BtConfirm's BUTTON slot also
    // colours the label.
    _design.themedElements = {
        {PanelConfirmation, ThemeDetailObject::ALPHA_NOT_FULLY},
        {PanelConfirmationCard, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextAction, ThemeDetailObject::MAIN_FONT},
        {BtCancel, ThemeDetailObject::MAIN_BACKGROUND},
        {BtCancel->label(), ThemeDetailObject::MAIN_FONT},
        {BtConfirm, ThemeDetailObject::BUTTON},
    };
    _design.fittedTexts = {
        {TextAction, TextType::Data},
    };
}

} // namespace quorrel::presentation
