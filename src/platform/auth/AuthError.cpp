#include "platform/auth/AuthError.h"

#include <QHash>

namespace quorrel::platform::auth {

namespace {

const QHash<QString, QString>& spanishMessages()
{
    static const QHash<QString, QString> messages = {
        {QStringLiteral("EMAIL_EXISTS"), QStringLiteral("Ya existe una cuenta con este correo electrónico.")},
        {QStringLiteral("INVALID_LOGIN_CREDENTIALS"),
         QStringLiteral("El correo electrónico o la contraseña no son correctos.")},
        {QStringLiteral("EMAIL_NOT_FOUND"), QStringLiteral("No hay ninguna cuenta con este correo electrónico.")},
        {QStringLiteral("INVALID_PASSWORD"), QStringLiteral("La contraseña no es correcta.")},
        {QStringLiteral("WEAK_PASSWORD"), QStringLiteral("La contraseña debe tener al menos 6 caracteres.")},
        {QStringLiteral("INVALID_EMAIL"), QStringLiteral("La dirección de correo electrónico no es válida.")},
        {QStringLiteral("MISSING_EMAIL"), QStringLiteral("Escribe tu dirección de correo electrónico.")},
        {QStringLiteral("MISSING_PASSWORD"), QStringLiteral("Escribe tu contraseña.")},
        {QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"),
         QStringLiteral("Demasiados intentos fallidos. Espera unos minutos y vuelve a intentarlo.")},
        {QStringLiteral("USER_DISABLED"),
         QStringLiteral("Esta cuenta está desactivada. Ponte en contacto con el administrador del servidor.")},
        {QStringLiteral("INVALID_ID_TOKEN"), QStringLiteral("Tu sesión no es válida. Vuelve a iniciar sesión.")},
        {QStringLiteral("TOKEN_EXPIRED"), QStringLiteral("Tu sesión ha caducado. Vuelve a iniciar sesión.")},
        {QStringLiteral("INVALID_REFRESH_TOKEN"), QStringLiteral("Tu sesión ha caducado. Vuelve a iniciar sesión.")},
        {QStringLiteral("USER_NOT_FOUND"), QStringLiteral("Esta cuenta ya no existe.")},
        {QStringLiteral("CREDENTIAL_TOO_OLD_LOGIN_AGAIN"),
         QStringLiteral("Por seguridad, vuelve a iniciar sesión e inténtalo de nuevo.")},
        {QStringLiteral("INVALID_IDP_RESPONSE"),
         QStringLiteral("No se ha podido comprobar tu cuenta de Google. Vuelve a intentarlo.")},
        {QStringLiteral("INVALID_OOB_CODE"),
         QStringLiteral("El enlace de verificación no es válido o ya se ha usado.")},
        {QStringLiteral("EXPIRED_OOB_CODE"),
         QStringLiteral("El enlace de verificación ha caducado. Pide un correo nuevo.")},
        {QStringLiteral("EMAIL_SEND_FAILED"),
         QStringLiteral("No se ha podido enviar el correo de verificación. Inténtalo más tarde.")},
        {QStringLiteral("NO_CURRENT_USER"), QStringLiteral("No has iniciado sesión.")},
        {QStringLiteral("SIGN_IN_REPLACED"),
         QStringLiteral("Se ha empezado otro inicio de sesión. Inténtalo de nuevo.")},
        {QStringLiteral("NETWORK_ERROR"),
         QStringLiteral("No se ha podido conectar con el servidor. Comprueba tu conexión e inténtalo de nuevo.")},
    };
    return messages;
}

} // namespace

QString spanishMessageFor(const QString& code)
{
    return spanishMessages().value(code, QStringLiteral("Se ha producido un error inesperado. Inténtalo de nuevo."));
}

AuthError AuthError::fromCode(const QString& code) { return AuthError{code, spanishMessageFor(code)}; }

AuthError AuthError::networkFailure() { return fromCode(QStringLiteral("NETWORK_ERROR")); }

} // namespace quorrel::platform::auth
