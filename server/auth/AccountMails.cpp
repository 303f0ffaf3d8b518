/*
 * Builds the account mails as finished MIME text. Each public composer hands its Spanish wording
 * to compose, which adds the envelope's link and lifetime, writes the message as plain text and as
 * HTML, and joins both under one random boundary. Nothing is sent here and no state is kept.
 */
#include "server/auth/AccountMails.h"

#include "server/auth/MailHeaders.h"

#include <sodium.h>

#include <algorithm>
#include <array>

namespace quorrel::server::auth {

namespace {

// Twelve random bytes become 24 hex digits, so the boundary has 32 characters, under MIME's limit
// of 70, and will not turn up in a body by chance. sodium_bin2hex also writes a terminating zero,
// which needs the 25th character and is then dropped.
std::string boundaryText()
{
    std::array<unsigned char, 12> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    std::string hex(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    hex.pop_back();
    return "quorrel-" + hex;
}

std::string counted(long long count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// What one kind of mail says around its link.
struct MailWording {
    std::string subject;
    std::string purpose;    // the sentence before the link, ending in ':'
    std::string linkLabel;  // the HTML link's text
    std::string ignoreNote; // for whoever did not ask for the mail
};

MailMessage compose(const AccountMailEnvelope& envelope, const MailWording& wording)
{
    const std::string expiry = "El enlace caduca en " + spanishDuration(envelope.linkLifetime) + ". ";
    const std::string plain = "Hola:\r\n\r\n" + wording.purpose + "\r\n\r\n" + envelope.link + "\r\n\r\n" + expiry
        + wording.ignoreNote + "\r\n\r\nEl equipo de Quorrel\r\n";
    // Only the HTML part escapes the link: "a=1&b=2" must read "a=1&amp;b=2" inside the href, but
    // stay untouched in the plain text.
    const std::string html = "<!DOCTYPE html><html lang=\"es\"><head><meta charset=\"utf-8\"></head><body>"
                             "<p>Hola:</p><p>"
        + htmlEscape(wording.purpose) + "</p><p><a href=\"" + htmlEscape(envelope.link) + "\">"
        + htmlEscape(wording.linkLabel) + "</a></p><p>" + htmlEscape(expiry + wording.ignoreNote)
        + "</p><p>El equipo de Quorrel</p></body></html>\r\n";
    const std::string boundary = boundaryText();
    // Plain text comes before HTML because multipart/alternative lists the preferred form last.
    // Both bodies end in CRLF so that the next "--" delimiter starts its own line; the extra "--"
    // at the end closes the message.
    std::string text = "From: " + envelope.from + "\r\nTo: " + envelope.to
        + "\r\nSubject: " + encodedHeaderWord(wording.subject) + "\r\nDate: " + envelope.date + "\r\nMessage-ID: <"
        + envelope.messageId + ">\r\nMIME-Version: 1.0\r\n" + "Content-Type: multipart/alternative; boundary=\""
        + boundary + "\"\r\n\r\n" + "--" + boundary
        + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + plain + "--"
        + boundary + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + html
        + "--" + boundary + "--\r\n";
    return MailMessage{envelope.from, envelope.to, wording.subject, std::move(text)};
}

} // namespace

// Goes through the input once, so the ampersands it adds are not escaped again. Escaping a text
// twice would show: "&" would become "&amp;amp;".
std::string htmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Picks the largest unit that divides the time exactly: 86400 s is "1 día", 90000 s is "25 horas",
// 5400 s is "90 minutos". Minutes round down, and anything under a minute, zero included, becomes
// "1 minuto".
std::string spanishDuration(std::chrono::seconds duration)
{
    const long long seconds = duration.count();
    if (seconds >= 86400 && seconds % 86400 == 0)
        return counted(seconds / 86400, "día", "días");
    if (seconds >= 3600 && seconds % 3600 == 0)
        return counted(seconds / 3600, "hora", "horas");
    return counted(std::max(1LL, seconds / 60), "minuto", "minutos");
}

MailMessage composeVerificationMail(const AccountMailEnvelope& envelope)
{
    return compose(envelope,
                   {"Verifica tu correo en Quorrel",
                    "Para terminar de crear tu cuenta de Quorrel, confirma tu dirección de correo "
                    "abriendo este enlace:",
                    "Verificar mi correo", "Si no has creado una cuenta en Quorrel, ignora este mensaje."});
}

MailMessage composePasswordResetMail(const AccountMailEnvelope& envelope)
{
    return compose(envelope,
                   {"Cambia tu contraseña de Quorrel",
                    "Hemos recibido una petición para cambiar la contraseña de tu cuenta de Quorrel. "
                    "Para elegir una nueva, abre este enlace:",
                    "Elegir una contraseña nueva",
                    "Si no lo has pedido tú, ignora este mensaje: tu contraseña no cambiará."});
}

} // namespace quorrel::server::auth
