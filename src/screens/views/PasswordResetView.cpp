/*
 * Builds the forgotten-password panel: an outer panel, a card inside it, and on the card two
 * texts, the address field and the send and cancel buttons. The constructor only creates and
 * describes these elements; sending the link is left to code that reacts to the button. The design
 * tables are filled last, from pointers the earlier steps have assigned.
 */
#include "screens/views/PasswordResetView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::screens {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;
using TextType = TextBestFit::TextType;

PasswordResetView::PasswordResetView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("PasswordResetView"));
    PanelPasswordReset = new Panel("PanelPasswordReset", this, hidden);
    // Must exist before the elements below, which take it as their parent. It carries no hidden
    // flag, so the outer panel's state alone decides how the view starts.
    PanelPasswordResetCard = new Panel("PanelPasswordResetCard", PanelPasswordReset);
    TextPasswordResetTitle = textWith(new Text("TextPasswordResetTitle", PanelPasswordResetCard),
                                      wording("PasswordResetView", "¿Has olvidado tu contraseña?"));
    TextPasswordResetInfo = textWith(new Text("TextPasswordResetInfo", PanelPasswordResetCard),
                                     wording("PasswordResetView",
                                             "Escribe el correo de tu cuenta y te enviaremos un enlace para elegir una "
                                             "contraseña nueva."));
    IFEmailPasswordReset = fieldWith(new InputField("IFEmailPasswordReset", PanelPasswordResetCard),
                                     wording("PasswordResetView", "Correo electrónico"));
    BtSendPasswordReset = buttonWith(new Button("BtSendPasswordReset", PanelPasswordResetCard),
                                     wording("PasswordResetView", "Enviar enlace"));
    BtBackPasswordReset =
        buttonWith(new Button("BtBackPasswordReset", PanelPasswordResetCard), wording("PasswordResetView", "Cancelar"));

    // The outer panel and the card have different slots, ALPHA_NOT_FULLY and MAIN_BACKGROUND2, so
    // they are themed separately. The cancel button uses MAIN_BACKGROUND instead of BUTTON and
    // therefore lists its label for a font.
    _design.themedElements = {
        {PanelPasswordReset, ThemeDetailObject::ALPHA_NOT_FULLY},
        {PanelPasswordResetCard, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextPasswordResetTitle, ThemeDetailObject::MAIN_FONT},
        {TextPasswordResetInfo, ThemeDetailObject::MAIN_FONT},
        {BtSendPasswordReset, ThemeDetailObject::BUTTON},
        {BtBackPasswordReset, ThemeDetailObject::MAIN_BACKGROUND},
        {BtBackPasswordReset->label(), ThemeDetailObject::MAIN_FONT},
    };
    // Only the two texts are fitted; button labels and the address field have no row here.
    _design.fittedTexts = {{TextPasswordResetTitle, TextType::Header}, {TextPasswordResetInfo, TextType::Info}};
}

} // namespace quorrel::screens
