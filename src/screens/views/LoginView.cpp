/*
 * Builds the login panel with the elements of both its modes, sign-in and registration, side by
 * side under one parent. The constructor sets the starting mode through the hidden flag: what
 * belongs to registration is created hidden, and its sign-in counterpart is not. It wires no
 * signals, so the mode changes only when other code shows and hides these elements. The tables in
 * `_design` cover both modes at once and need no rebuilding on a switch.
 */
#include "screens/views/LoginView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::screens {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;
using TextType = TextBestFit::TextType;

LoginView::LoginView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("LoginView"));
    // The panel opens in sign-in mode; the register link switches it.
    PanelLogin = new Panel("PanelLogin", this, hidden);
    // This text, TextInfoRegister, BtRegister and BtLinkToLogin form the registration set and
    // start hidden together. A new element for that mode needs the same flag, or it would appear
    // among the sign-in elements when the panel first opens.
    TextActionRegister =
        textWith(new Text("TextActionRegister", PanelLogin, hidden), wording("LoginView", "Crea tu cuenta"));
    TextInfoRegister = textWith(new Text("TextInfoRegister", PanelLogin, hidden),
                                wording("LoginView",
                                        "Escribe tu correo y elige una contraseña. Te enviaremos un email para "
                                        "verificar tu dirección."));
    TextActionLogin = textWith(new Text("TextActionLogin", PanelLogin), wording("LoginView", "Inicia sesión"));
    TextInfoLogin = textWith(new Text("TextInfoLogin", PanelLogin),
                             wording("LoginView", "Entra con tu correo y tu contraseña, o con tu cuenta de Google."));
    EmailText = fieldWith(new InputField("EmailText", PanelLogin), wording("LoginView", "Correo electrónico"));
    // The one field here that passes a third argument to `fieldWith`; EmailText above leaves it at
    // its default.
    PasswordText = fieldWith(new InputField("PasswordText", PanelLogin), wording("LoginView", "Contraseña"), true);
    BtRegister = buttonWith(new Button("BtRegister", PanelLogin, hidden), wording("LoginView", "Crear cuenta"));
    BtLogin = buttonWith(new Button("BtLogin", PanelLogin), wording("LoginView", "Entrar"));
    BtLoginGoogle = buttonWith(new Button("BtLoginGoogle", PanelLogin), wording("LoginView", "Entrar con Google"));
    // The two links are opposites: the one leading to registration starts available, and the one
    // leading back to sign-in starts hidden.
    BtLinkToRegister =
        buttonWith(new Button("BtLinkToRegister", PanelLogin), wording("LoginView", "¿No tienes cuenta? Regístrate"));
    BtLinkToLogin = buttonWith(new Button("BtLinkToLogin", PanelLogin, hidden),
                               wording("LoginView", "¿Ya tienes cuenta? Inicia sesión"));
    BtForgotPassword =
        buttonWith(new Button("BtForgotPassword", PanelLogin), wording("LoginView", "¿Has olvidado tu contraseña?"));
    // Hidden independently of the mode, along with BtResendVerification: neither belongs to the
    // starting state of sign-in or registration, so code that switches modes has to treat them
    // separately.
    TextUnverified = textWith(new Text("TextUnverified", PanelLogin, hidden),
                              wording("LoginView",
                                      "Tu correo aún no está verificado. Abre el enlace del correo que "
                                      "te hemos enviado; si no lo encuentras, mira en la carpeta de "
                                      "correo no deseado."));
    BtResendVerification = buttonWith(new Button("BtResendVerification", PanelLogin, hidden),
                                      wording("LoginView", "Reenviar correo de verificación"));

    // Secondary buttons and link labels carry a font slot on their label, since the BUTTON slot
    // would give them the primary button's look.
    _design.themedElements = {
        {PanelLogin, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextActionRegister, ThemeDetailObject::MAIN_FONT},
        {TextInfoRegister, ThemeDetailObject::MAIN_FONT},
        {TextActionLogin, ThemeDetailObject::MAIN_FONT},
        {TextInfoLogin, ThemeDetailObject::MAIN_FONT},
        {BtRegister, ThemeDetailObject::BUTTON},
        {BtLogin, ThemeDetailObject::BUTTON},
        {BtLoginGoogle, ThemeDetailObject::MAIN_BACKGROUND},
        {BtLoginGoogle->label(), ThemeDetailObject::MAIN_FONT},
        {BtLinkToRegister->label(), ThemeDetailObject::MAIN_FONT},
        {BtLinkToLogin->label(), ThemeDetailObject::MAIN_FONT},
        {BtForgotPassword->label(), ThemeDetailObject::MAIN_FONT},
        {TextUnverified, ThemeDetailObject::MAIN_FONT},
        {BtResendVerification, ThemeDetailObject::MAIN_BACKGROUND},
        {BtResendVerification->label(), ThemeDetailObject::MAIN_FONT},
    };
    // Both modes' titles share the Header type and both modes' explanations share Info, so a
    // switch keeps the same kinds of text. Elements still hidden are listed too, because the rows
    // hold pointers and do not depend on visibility.
    _design.fittedTexts = {
        {TextActionRegister, TextType::Header}, {TextActionLogin, TextType::Header}, {TextInfoRegister, TextType::Info},
        {TextInfoLogin, TextType::Info},        {TextUnverified, TextType::Info},
    };
}

} // namespace quorrel::screens
