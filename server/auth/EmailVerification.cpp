#include "server/auth/Endpoints.h"

#include "server/auth/FormBody.h"
#include "server/auth/MailHeaders.h"
#include "server/auth/RestError.h"
#include "server/auth/Secrets.h"

#include "common/Log.h"

namespace quorrel::server::auth {

namespace {

constexpr const char* kActionPath = "/__/auth/action";

http::HttpResponse page(int status, const std::string& title, const std::string& text)
{
    http::HttpResponse response;
    response.status = status;
    response.contentType = "text/html; charset=utf-8";
    response.headers["Cache-Control"] = "no-store";
    // The address holds a one-time code: it must not leak to other sites.
    response.headers["Referrer-Policy"] = "no-referrer";
    response.headers["Content-Security-Policy"] = "default-src 'none'; style-src 'unsafe-inline'";
    response.headers["X-Content-Type-Options"] = "nosniff";
    response.body = "<!DOCTYPE html><html lang=\"es\"><head><meta charset=\"utf-8\">"
                    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>"
        + title
        + "</title><style>body{font-family:sans-serif;max-width:32em;margin:3em auto;padding:0 1em;"
          "text-align:center;color:#222}h1{color:#b3122e}</style></head><body><h1>"
        + title + "</h1><p>" + text + "</p></body></html>";
    return response;
}

} // namespace

void sendVerificationMail(AuthContext& context, const Account& account)
{
    const auto now = context.clock();
    context.store.removeExpiredOobCodes(toMilliseconds(now));
    const std::string code = randomSecret();
    const auto expires = now + context.settings.oobCodeLifetime;
    context.store.addOobCode(secretHash(code), OobCode{account.uid, account.email, toMilliseconds(expires)});

    const std::string link =
        context.settings.publicBaseUrl + kActionPath + "?mode=verifyEmail&oobCode=" + urlEncode(code) + "&lang=es";
    const std::string messageId = newMessageId();
    MailMessage mail =
        composeVerificationMail(context.settings.mailFrom, account.email, link, rfc5322Date(now), messageId);
    if (!context.outbox.send(mail))
        throw RestError{"EMAIL_SEND_FAILED : The verification mail could not be sent", 503};
    if (context.outbox.usesMailFolder())
        log::info("Verification mail for " + account.email + " written to the mail folder; link: " + link);
}

Account applyVerificationCode(AuthContext& context, const std::string& code)
{
    auto stored = context.store.takeOobCode(secretHash(code));
    if (!stored)
        throw RestError{"INVALID_OOB_CODE"};
    if (stored->expiresAtMs <= context.nowMs())
        throw RestError{"EXPIRED_OOB_CODE"};
    auto account = context.store.findByUid(stored->uid);
    // A code verifies the address it was sent to, not whatever the account holds now.
    if (!account || account->email != stored->email)
        throw RestError{"INVALID_OOB_CODE"};
    account->emailVerified = true;
    context.store.update(*account);
    log::info("E-mail address verified for " + account->uid);
    return *account;
}

http::HttpResponse verificationPage(AuthContext& context, const http::HttpRequest& request)
{
    const std::string* mode = request.param("mode");
    const std::string* code = request.param("oobCode");
    if (mode == nullptr || *mode != "verifyEmail" || code == nullptr || code->empty())
        return page(400, "Enlace no válido", "Este enlace no es un enlace de verificación de Quorrel.");
    try {
        applyVerificationCode(context, *code);
    } catch (const RestError& error) {
        if (error.message == "EXPIRED_OOB_CODE")
            return page(400, "Enlace caducado",
                        "Este enlace ha caducado. Inicia sesión en Quorrel para recibir un correo nuevo.");
        return page(400, "Enlace no válido", "Este enlace no es válido o ya se ha usado.");
    }
    return page(200, "¡Correo verificado!",
                "Tu dirección de correo está verificada. Ya puedes volver a Quorrel e iniciar sesión.");
}

} // namespace quorrel::server::auth
