/*
 * Carries a password reset from the request for a mail to the new password, for both the REST
 * calls and the HTML form. Each path checks the code with the same two steps, liveResetCode and
 * then accountOfCode, which only read; applyPasswordReset is the one place that uses the code up.
 * REST callers get a RestError, while the page turns it into HTML. passwordResetNeedsHash runs the
 * same checks beforehand, so that requests bound to be refused do not wait for a hash.
 */
#include "server/auth/Endpoints.h"

#include "server/auth/AccountMails.h"
#include "server/auth/ActionPage.h"
#include "server/auth/FormBody.h"
#include "server/auth/Jws.h"
#include "server/auth/RestError.h"
#include "server/auth/Secrets.h"

#include "common/Log.h"

namespace quorrel::server::auth {

namespace {

constexpr const char* kActionPath = "/__/auth/action";
constexpr const char* kPageTitle = "Cambia tu contraseña";
// Starts with a space because it is appended straight after a sentence.
constexpr const char* kAskAgain = " Pide otro desde «¿Has olvidado tu contraseña?» en Quorrel.";

// The code, still unused and unexpired; throws MISSING_OOB_CODE, INVALID_OOB_CODE or EXPIRED_OOB_CODE.
OobCode liveResetCode(AuthContext& context, const std::string& code)
{
    if (code.empty())
        throw RestError{"MISSING_OOB_CODE"};
    // Finds the code without taking it, so opening the link or failing a later check does not use
    // it up.
    auto stored = context.store.findOobCode(secretHash(code), kPasswordResetPurpose);
    if (!stored)
        throw RestError{"INVALID_OOB_CODE"};
    if (stored->expiresAtMs <= context.nowMs())
        throw RestError{"EXPIRED_OOB_CODE"};
    return *stored;
}

// The account the code was mailed to, while it still has that address and is enabled.
Account accountOfCode(AuthContext& context, const OobCode& stored)
{
    auto account = context.store.findByUid(stored.uid);
    // A code mailed to an address the account has since given up is refused like an unknown one.
    if (!account || account->email != stored.email)
        throw RestError{"INVALID_OOB_CODE"};
    if (account->disabled)
        throw userDisabledError();
    return *account;
}

// Runs the cheap checks first, then the slow hash, and takes the code last. The code can be used
// by another request while the hash runs, so the take has to be checked even though liveResetCode
// has just found it.
Account applyPasswordReset(AuthContext& context, const std::string& code, const std::string& newPassword)
{
    checkNewPassword(newPassword);
    Account account = accountOfCode(context, liveResetCode(context, code));
    std::string hash = context.hasher.hash(newPassword);
    // Taken only now, so a reset that failed before this point leaves the link working; taken
    // once, so of two resets racing with one code only one changes the password.
    if (!context.store.takeOobCode(secretHash(code), kPasswordResetPurpose))
        throw RestError{"INVALID_OOB_CODE"};
    account.passwordHash = std::move(hash);
    account.passwordUpdatedAtMs = context.nowMs();
    // Only the address's owner could open the mail.
    account.emailVerified = true;
    context.store.update(account);
    context.endSessions(account);
    // Other reset links mailed to this account stop working too, not just the one used here.
    context.store.removeOobCodes(account.uid, kPasswordResetPurpose);
    // As the throttle's refusal promises: a reset lifts the block on failed sign-ins.
    context.accountFailures.clear("account:" + account.email);
    log::info("Password reset for " + account.uid);
    return account;
}

Json resetReply(const std::string& email)
{
    return {
        {"kind", "identitytoolkit#ResetPasswordResponse"}, {"email", email}, {"requestType", kPasswordResetPurpose}};
}

struct ResetForm {
    bool posted = false;
    std::string code;
    std::string newPassword;
    std::string confirmation;
};

ResetForm readForm(const http::HttpRequest& request)
{
    // Any method but POST counts as opening the link, with the code in the query; a POST carries
    // it in the body.
    if (request.method != "POST") {
        const std::string* code = request.param("oobCode");
        return {false, code ? *code : std::string(), {}, {}};
    }
    auto fields = parseFormBody(request.body);
    // Indexing the map gives an empty string for a field that was not sent, so a missing code ends
    // as MISSING_OOB_CODE and a missing password as too short.
    return {true, fields["oobCode"], fields["newPassword"], fields["confirmPassword"]};
}

http::HttpResponse formPage(int status, const std::string& email, const std::string& code, const std::string& problem)
{
    const auto field = [](const char* name, const char* label) {
        return std::string("<label for=\"") + name + "\">" + label + "</label><input id=\"" + name + "\" name=\"" + name
            + "\" type=\"password\" minlength=\"6\" required autocomplete=\"new-password\">";
    };
    std::string body = problem.empty() ? std::string() : "<p class=\"error\">" + htmlEscape(problem) + "</p>";
    // The relative action resolves against /__/auth/action to that same path. The hidden oobCode
    // brings the code back, since a POST is read from its body alone. Address and code are escaped
    // because they land inside markup.
    body += "<p>Elige una contraseña nueva para <strong>" + htmlEscape(email)
        + "</strong>. Debe tener al menos 6 caracteres.</p>"
          "<form method=\"post\" action=\"action\">"
          "<input type=\"hidden\" name=\"mode\" value=\"resetPassword\">"
          "<input type=\"hidden\" name=\"oobCode\" value=\""
        + htmlEscape(code) + "\">" + field("newPassword", "Contraseña nueva")
        + field("confirmPassword", "Repite la contraseña nueva")
        + "<button type=\"submit\">Cambiar la contraseña</button></form>";
    return actionPage(status, kPageTitle, body);
}

http::HttpResponse refusalPage(const RestError& error)
{
    if (error.message == "EXPIRED_OOB_CODE")
        return actionPage(400, "Enlace caducado", std::string("<p>Este enlace ha caducado.") + kAskAgain + "</p>");
    // Matches the start only, so any detail after the error's name does not matter.
    if (error.message.starts_with("USER_DISABLED"))
        return actionPage(403, "Cuenta desactivada",
                          "<p>Esta cuenta está desactivada. Ponte en contacto con el administrador del servidor.</p>");
    return actionPage(400, "Enlace no válido",
                      std::string("<p>Este enlace no es válido o ya se ha usado.") + kAskAgain + "</p>");
}

} // namespace

Json requestPasswordReset(AuthContext& context, const Json& body, const http::HttpRequest& request)
{
    const std::string email = requiredEmail(body);
    // Counted for every address asked about, so that the throttle tells nothing of who has an account.
    countAccountMail(context, kPasswordResetPurpose, email, &request);
    // Built before the lookup, so that with protection on an unknown or disabled account gets
    // exactly the reply a mailed one gets.
    const Json reply = {{"kind", "identitytoolkit#GetOobConfirmationCodeResponse"}, {"email", email}};
    auto account = context.store.findByEmail(email);
    if (!account || account->disabled) {
        if (!context.settings.emailEnumerationProtection)
            throw account ? userDisabledError() : RestError{"EMAIL_NOT_FOUND"};
        log::info("Password reset asked for from " + request.remoteAddress + " for an address without an account");
        return reply;
    }
    sendPasswordResetMail(context, *account);
    return reply;
}

Json resetPassword(AuthContext& context, const Json& body)
{
    // A missing or non-string code becomes "" and is refused as MISSING_OOB_CODE.
    const std::string code = stringField(body, "oobCode");
    // Without a new password it only says whose code it is (the SDK's verifyPasswordResetCode).
    if (!body.contains("newPassword"))
        return resetReply(accountOfCode(context, liveResetCode(context, code)).email);
    return resetReply(applyPasswordReset(context, code, stringField(body, "newPassword")).email);
}

http::HttpResponse passwordResetPage(AuthContext& context, const http::HttpRequest& request)
{
    const ResetForm form = readForm(request);
    try {
        // Checked before anything is shown, so a dead link gets the refusal page at once rather
        // than a form that could not succeed.
        const Account account = accountOfCode(context, liveResetCode(context, form.code));
        if (!form.posted)
            return formPage(200, account.email, form.code, "");
        // Mistakes in the typed passwords show the form again with the same code, which is still
        // unused.
        if (form.newPassword != form.confirmation)
            return formPage(400, account.email, form.code, "Las dos contraseñas no coinciden.");
        // Caught here because the outer handler would answer a weak password with the page for an
        // invalid link.
        try {
            checkNewPassword(form.newPassword);
        } catch (const RestError&) {
            return formPage(400, account.email, form.code, "La contraseña debe tener al menos 6 caracteres.");
        }
        // Repeats the checks above, so a code used or expired in the meantime still ends in the
        // refusal page.
        applyPasswordReset(context, form.code, form.newPassword);
    } catch (const RestError& error) {
        return refusalPage(error);
    }
    return actionPage(200, "¡Contraseña cambiada!",
                      "<p>Tu contraseña es la nueva. Ya puedes volver a Quorrel e iniciar sesión con ella.</p>");
}

http::HttpResponse passwordResetBusyPage()
{
    return actionPage(503, "Servicio ocupado",
                      "<p>Ahora mismo hay demasiadas peticiones. Vuelve a intentarlo dentro de unos minutos.</p>");
}

// True only when applyPasswordReset would get as far as hashing. A new check made there before the
// hash belongs here as well, or requests it refuses will wait in the queue for nothing.
bool passwordResetNeedsHash(AuthContext& context, const http::HttpRequest& request)
{
    std::string code;
    std::string password;
    if (request.path == kActionPath) {
        const ResetForm form = readForm(request);
        // Showing the form or reporting two different passwords takes no hash.
        if (!form.posted || form.newPassword != form.confirmation)
            return false;
        code = form.code;
        password = form.newPassword;
    } else {
        // Parsing without exceptions turns malformed JSON into a discarded value, which is not an
        // object and so gives false.
        const Json body = Json::parse(request.body, nullptr, false);
        if (!body.is_object() || !body.contains("newPassword"))
            return false;
        code = stringField(body, "oobCode");
        password = stringField(body, "newPassword");
    }
    // Only reads the store, so the code is still there for the request itself.
    try {
        checkNewPassword(password);
        (void)accountOfCode(context, liveResetCode(context, code));
    } catch (const RestError&) {
        return false; // refused without a hash
    }
    return true;
}

} // namespace quorrel::server::auth
