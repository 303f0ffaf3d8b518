/*
 * Builds the verification mail as one string of headers and two alternative bodies, plain text and
 * HTML, that carry the same link. The helpers escape the link for HTML and make a random separator
 * for the two parts.
 */
#include "server/auth/VerificationMail.h"

#include "server/auth/MailHeaders.h"

#include <sodium.h>

#include <array>

namespace quorrel::server::auth {

namespace {

// Works in a single pass, so the ampersands it adds are not escaped again: "a=1&b=2" becomes
// "a=1&amp;b=2". Single quotes stay as they are, so an attribute holding the result needs double
// quotes.
std::string htmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string boundaryText()
{
    std::array<unsigned char, 12> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    // 12 bytes give 24 hex digits, and sodium_bin2hex also writes a terminating zero, hence 25.
    // pop_back removes that zero, which would otherwise end up inside the header.
    std::string hex(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    hex.pop_back();
    return "quorrel-" + hex;
}

} // namespace

MailMessage composeVerificationMail(const std::string& from, const std::string& to, const std::string& link,
                                    const std::string& date, const std::string& messageId)
{
    const std::string subject = "Verifica tu correo en Quorrel";
    // The link's lifetime is fixed wording here and in the HTML below, so a change must be made in
    // both. The final line break matters too, because the separator that follows must start a
    // line.
    const std::string plain = "Hola:\r\n\r\n"
                              "Para terminar de crear tu cuenta de Quorrel, confirma tu dirección de correo "
                              "abriendo este enlace:\r\n\r\n"
        + link
        + "\r\n\r\n"
          "El enlace caduca en 3 días. Si no has creado una cuenta en Quorrel, ignora este mensaje.\r\n\r\n"
          "El equipo de Quorrel\r\n";
    const std::string html = "<!DOCTYPE html><html lang=\"es\"><head><meta charset=\"utf-8\"></head><body>"
                             "<p>Hola:</p><p>Para terminar de crear tu cuenta de Quorrel, confirma tu dirección "
                             "de correo:</p><p><a href=\""
        + htmlEscape(link)
        + "\">Verificar mi correo</a></p>"
          "<p>El enlace caduca en 3 días. Si no has creado una cuenta en Quorrel, ignora este mensaje.</p>"
          "<p>El equipo de Quorrel</p></body></html>\r\n";
    const std::string boundary = boundaryText();
    // Plain text comes first because mail readers prefer the last alternative they can show. An
    // empty line ends each header block, and the two extra dashes after the last boundary close
    // the message.
    std::string text = "From: " + from + "\r\nTo: " + to + "\r\nSubject: " + encodedHeaderWord(subject)
        + "\r\nDate: " + date + "\r\nMessage-ID: <" + messageId + ">\r\nMIME-Version: 1.0\r\n"
        + "Content-Type: multipart/alternative; boundary=\"" + boundary + "\"\r\n\r\n" + "--" + boundary
        + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + plain + "--"
        + boundary + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + html
        + "--" + boundary + "--\r\n";
    return MailMessage{from, to, subject, std::move(text)};
}

} // namespace quorrel::server::auth
