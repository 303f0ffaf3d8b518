#pragma once
// The account mails: Spanish messages, plain text and HTML, carrying the link that verifies an
// address or lets its owner choose a new password, as complete RFC 5322 messages ready for SMTP or
// an .eml file.

#include <chrono>
#include <string>

namespace quorrel::server::auth {

struct MailMessage {
    std::string from;
    std::string to;
    std::string subject; // UTF-8
    std::string text;    // could be sent as is
};

// The parts every account mail has: the sender and recipient, the RFC 5322 date line value, a
// unique message id without angle brackets, the link and how long it works.
struct AccountMailEnvelope {
    std::string from;
    std::string to;
    std::string date;
    std::string messageId;
    std::string link;
    std::chrono::seconds linkLifetime{0};
};

[[nodiscard]] MailMessage composeVerificationMail(const AccountMailEnvelope& envelope);
[[nodiscard]] MailMessage composePasswordResetMail(const AccountMailEnvelope& envelope);

// "3 días", "1 hora", "30 minutos": a lifetime as the mails and pages say it.
[[nodiscard]] std::string spanishDuration(std::chrono::seconds duration);

// Escapes the five characters that could end an HTML text or attribute value.
[[nodiscard]] std::string htmlEscape(const std::string& text);

} // namespace quorrel::server::auth
