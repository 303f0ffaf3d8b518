#pragma once
// The verification mail: a Spanish message, plain text and HTML, carrying the link that verifies
// the address, as a complete RFC 5322 message ready for SMTP or an .eml file.

#include <string>

namespace quorrel::server::auth {

struct MailMessage {
    std::string from;
    std::string to;
    std::string subject; // UTF-8
    std::string text;    // could be sent as is
};

// `date` is the RFC 5322 date line value; `messageId` a unique id without angle brackets.
[[nodiscard]] MailMessage composeVerificationMail(const std::string& from, const std::string& to,
                                                  const std::string& link, const std::string& date,
                                                  const std::string& messageId);

} // namespace quorrel::server::auth
