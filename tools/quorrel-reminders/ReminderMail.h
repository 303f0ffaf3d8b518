#pragma once
// The reminder mails: Spanish, plain text, naming only the group, its date and the reader, never a
// pairing, and closing with how to stop them. Pure and thread-safe.

#include "DueReminders.h"

#include "server/auth/AccountMails.h"

#include <string>

namespace quorrel::reminders {

struct Recipient {
    std::string address;     // a bare address, already checked by isSafeAddress
    std::string displayName; // may be empty
};

// A plain address with no character that could start another header or another recipient.
[[nodiscard]] bool isSafeAddress(const std::string& address);

// `from` is the server's mail_from setting; `date` the RFC 5322 date line value.
[[nodiscard]] server::auth::MailMessage composeReminderMail(const DueReminder& reminder, const Recipient& recipient,
                                                            const std::string& from, const std::string& date);

} // namespace quorrel::reminders
