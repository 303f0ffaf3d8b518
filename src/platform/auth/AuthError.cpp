/*
 * Turns a sign-in error code into an AuthError that pairs the code with a Spanish sentence. Both
 * factories go through one lookup: networkFailure() supplies its fixed code to fromCode(), which
 * asks spanishMessageFor() for the text, which in turn reads a constant table built on first use.
 * The lookup has no failure path, since a code missing from the table gets a generic sentence.
 */
#include "platform/auth/AuthError.h"

#include <QHash>

namespace quorrel::platform::auth {

namespace {

// Returns a reference to a function-local static, so it stays valid after the call and callers
// share one table without copying it.
const QHash<QString, QString>& spanishMessages()
{
    // Built once, on the first call; C++ makes that initialization thread-safe. QT_TRANSLATE_NOOP
    // only marks each sentence for extraction under the "Notices" context and yields the literal
    // unchanged, so the stored text is Spanish whatever the active language. Keep keys unique:
    // QHash keeps the last of two equal keys. Sentences may repeat, as for TOKEN_EXPIRED and
    // INVALID_REFRESH_TOKEN.
    static const QHash<QString, QString> messages = {
        {QStringLiteral("EMAIL_EXISTS"),
         QStringLiteral(QT_TRANSLATE_NOOP("Notices", "Ya existe una cuenta con este correo electrónico."))},
        {QStringLiteral("INVALID_LOGIN_CREDENTIALS"),
         QStringLiteral(QT_TRANSLATE_NOOP("Notices", "El correo electrónico o la contraseña no son correctos."))},
        {QStringLiteral("EMAIL_NOT_FOUND"),
         QStringLiteral(QT_TRANSLATE_NOOP("Notices", "No hay ninguna cuenta con este correo electrónico."))},
        {QStringLiteral("INVALID_PASSWORD"),
         QStringLiteral(QT_TRANSLATE_NOOP("Notices", "La contraseña no es correcta."))},
        {QStringLiteral("WEAK_PASSWORD"),
         QStringLiteral(QT_TRANSLATE_NOOP("Notices", "La contraseña debe tener al menos 6 caracteres."))},
        {QStringLiteral("INVALID_EMAIL"),
         QStringLiteral(QT_TRANSLATE_NOOP("Notices", "La dirección de correo electrónico no es válida."))},
        {QStringLiteral("MISSING_EMAIL"),
         QStringLiteral(QT_TRANSLATE_NOOP("Notices", "Escribe tu dirección de correo electrónico."))},
        {QStringLiteral("MISSING_PASSWORD"), QStringLiteral(QT_TRANSLATE_NOOP("Notices", "Escribe tu contraseña."))},
        {QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"),
         QStringLiteral(
             QT_TRANSLATE_NOOP("Notices", "Demasiados intentos fallidos. Espera unos minutos y vuelve a intentarlo."))},
        {QStringLiteral("USER_DISABLED"),
         QStringLiteral(QT_TRANSLATE_NOOP(
             "Notices", "Esta cuenta está desactivada. Ponte en contacto con el administrador del servidor."))},
        {QStringLiteral("INVALID_ID_TOKEN"),
         QStringLiteral(QT_TRANSLATE_NOOP("Notices", "Tu sesión no es válida. Vuelve a iniciar sesión."))},
        {QStringLiteral("TOKEN_EXPIRED"),
         QStringLiteral(QT_TRANSLATE_NOOP("Notices", "Tu sesión ha caducado. Vuelve a iniciar sesión."))},
        {QStringLiteral("INVALID_REFRESH_TOKEN"),
         QStringLiteral(QT_TRANSLATE_NOOP("Notices", "Tu sesión ha caducado. Vuelve a iniciar sesión."))},
        {QStringLiteral("USER_NOT_FOUND"), QStringLiteral(QT_TRANSLATE_NOOP("Notices", "Esta cuenta ya no existe."))},
        {QStringLiteral("CREDENTIAL_TOO_OLD_LOGIN_AGAIN"),
         QStringLiteral(QT_TRANSLATE_NOOP("Notices", "Por seguridad, vuelve a iniciar sesión e inténtalo de nuevo."))},
        {QStringLiteral("INVALID_IDP_RESPONSE"),
         QStringLiteral(
             QT_TRANSLATE_NOOP("Notices", "No se ha podido comprobar tu cuenta de Google. Vuelve a intentarlo."))},
        {QStringLiteral("INVALID_OOB_CODE"),
         QStringLiteral(QT_TRANSLATE_NOOP("Notices", "El enlace de verificación no es válido o ya se ha usado."))},
        {QStringLiteral("EXPIRED_OOB_CODE"),
         QStringLiteral(QT_TRANSLATE_NOOP("Notices", "El enlace de verificación ha caducado. Pide un correo nuevo."))},
        {QStringLiteral("EMAIL_SEND_FAILED"),
         QStringLiteral(
             QT_TRANSLATE_NOOP("Notices", "No se ha podido enviar el correo de verificación. Inténtalo más tarde."))},
        {QStringLiteral("NO_CURRENT_USER"), QStringLiteral(QT_TRANSLATE_NOOP("Notices", "No has iniciado sesión."))},
        {QStringLiteral("SIGN_IN_REPLACED"),
         QStringLiteral(QT_TRANSLATE_NOOP("Notices", "Se ha empezado otro inicio de sesión. Inténtalo de nuevo."))},
        {QStringLiteral("NETWORK_ERROR"),
         QStringLiteral(QT_TRANSLATE_NOOP(
             "Notices", "No se ha podido conectar con el servidor. Comprueba tu conexión e inténtalo de nuevo."))},
    };
    return messages;
}

} // namespace

// The match is exact and case-sensitive, so pass the bare code: "WEAK_PASSWORD" finds its
// sentence, while "WEAK_PASSWORD : Password…" falls through to the generic one, as does an empty
// code.
QString spanishMessageFor(const QString& code)
{
    // value() with a default leaves the table unchanged on a miss, where a non-const operator[]
    // would insert an empty entry.
    return spanishMessages().value(
        code, QStringLiteral(QT_TRANSLATE_NOOP("Notices", "Se ha producido un error inesperado. Inténtalo de nuevo.")));
}

// An unknown code is kept as given even though its message is generic, so callers can still
// compare or log it.
AuthError AuthError::fromCode(const QString& code) { return AuthError{code, spanishMessageFor(code)}; }

// The literal must equal its key in the table; if the two drift apart, the user sees the generic
// sentence instead of the advice to check the connection.
AuthError AuthError::networkFailure() { return fromCode(QStringLiteral("NETWORK_ERROR")); }

} // namespace quorrel::platform::auth
