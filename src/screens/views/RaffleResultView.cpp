/*
 * Builds the panel that lists a draw's pairs: a title, the two column labels, the list, the
 * buttons, and a card image with its text. The constructor creates the panel first, since the
 * other elements take it as their parent, and then gives them their theme rows. It adds no pairs,
 * so filling the list is up to the code that uses the view. No fitted texts are registered here.
 */
#include "screens/views/RaffleResultView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::screens {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;

RaffleResultView::RaffleResultView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("RaffleResultView"));
    _panelRaffleResult = new Panel("_panelRaffleResult", this, hidden);
    TextRaffleResultTitle = textWith(new Text("TextRaffleResultTitle", _panelRaffleResult),
                                     wording("RaffleResultView", "Resultado del sorteo"));
    TextLabelGives = textWith(new Text("TextLabelGives", _panelRaffleResult), wording("RaffleResultView", "Regala"));
    TextLabelReceives =
        textWith(new Text("TextLabelReceives", _panelRaffleResult), wording("RaffleResultView", "Recibe"));
    // Has no theme row of its own; ImagePairCard and TextPairCard, created below, do have one
    // each.
    _gridPairings = new ItemList("_gridPairings", _panelRaffleResult);
    _btBackRaffleResult = new Button("_btBackRaffleResult", _panelRaffleResult, shown, Button::Label::None);
    // For the administrator of a finished exchange: the next edition from here.
    BtRepeatFromResult = buttonWith(new Button("BtRepeatFromResult", _panelRaffleResult, hidden),
                                    wording("RaffleResultView", "Repetir el intercambio"));
    // White is only the colour it is constructed with; its theme slot is MAIN_BACKGROUND2.
    // TextPairCard is its sibling under the panel, not its child, so moving or hiding the image
    // does not by parentage affect the text.
    ImagePairCard = new Image("ImagePairCard", _panelRaffleResult, shown, Qt::white);
    TextPairCard = new Text("TextPairCard", _panelRaffleResult);

    _design.themedElements = {
        {_panelRaffleResult, ThemeDetailObject::MAIN_BACKGROUND},
        {TextRaffleResultTitle, ThemeDetailObject::HEADER_FONT},
        {TextLabelGives, ThemeDetailObject::MAIN_FONT},
        {TextLabelReceives, ThemeDetailObject::MAIN_FONT},
        {_btBackRaffleResult, ThemeDetailObject::BUTTON_WITHOUT_TEXT},
        {BtRepeatFromResult, ThemeDetailObject::BUTTON},
        {ImagePairCard, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextPairCard, ThemeDetailObject::MAIN_FONT},
    };
}

} // namespace quorrel::screens
