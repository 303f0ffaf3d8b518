/*
 * Redeems the one-time code of a verification mail, both for the page its link opens and for
 * callers that hand over a bare code. The shared step finds the code by its hash, checks expiry
 * and address, and only then writes the account. The page turns each RestError of that step into a
 * Spanish page with status 400, so a refused code never reaches its caller as an exception.
 */
#include "server/auth/Endpoints.h"

#include "server/auth/ActionPage.h"
#include "server/auth/RestError.h"
#include "server/auth/Secrets.h"

#include "common/Log.h"

namespace quorrel::server::auth {

Account applyVerificationCode(AuthContext& context, const std::string& code)
{
    // Taken before the checks below, so a code refused for its age or address is not put back.
    auto stored = context.store.takeOobCode(secretHash(code), kVerifyEmailPurpose);
    if (!stored)
        throw RestError{"INVALID_OOB_CODE"};
    // The end is exclusive: with expiresAtMs 5000, a code is refused once nowMs() reads 5000.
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
        return actionPage(400, "Enlace no válido", "<p>Este enlace no es un enlace de verificación de Quorrel.</p>");
    try {
        applyVerificationCode(context, *code);
    } catch (const RestError& error) {
        // Only expiry has its own text; unknown, used and changed-address codes share the page
        // below.
        if (error.message == "EXPIRED_OOB_CODE")
            return actionPage(400, "Enlace caducado",
                              "<p>Este enlace ha caducado. Inicia sesión en Quorrel para recibir un correo nuevo.</p>");
        return actionPage(400, "Enlace no válido", "<p>Este enlace no es válido o ya se ha usado.</p>");
    }
    return actionPage(200, "¡Correo verificado!",
                      "<p>Tu dirección de correo está verificada. Ya puedes volver a Quorrel e iniciar sesión.</p>");
}

} // namespace quorrel::server::auth
