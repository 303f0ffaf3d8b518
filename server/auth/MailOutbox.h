#pragma once
// Sends mail through the configured SMTP relay (libcurl), or, with no relay configured, writes each
// message as an .eml file to the mail folder.
//
// Thread-safety: thread-safe.

#include "server/auth/AccountMails.h"
#include "server/auth/AuthSettings.h"

#include <filesystem>
#include <string>

namespace quorrel::server::auth {

struct SmtpRelay {
    std::string url; // "smtp://host:587" (STARTTLS required) or "smtps://host:465"; empty = mail folder
    std::string user;
    std::string password;
};

// Where mails go without a relay: `mail_folder`, relative to the data folder, else mail/ in it.
[[nodiscard]] std::filesystem::path mailFolderFor(const AuthSettings& settings,
                                                  const std::filesystem::path& dataFolder);

class MailOutbox {
public:
    MailOutbox(SmtpRelay relay, std::filesystem::path mailFolder);

    // False when the message could not be handed over; the reason is logged.
    bool send(const MailMessage& message);

    [[nodiscard]] bool usesMailFolder() const { return _relay.url.empty(); }

private:
    bool writeToFolder(const MailMessage& message);
    bool sendBySmtp(const MailMessage& message);

    SmtpRelay _relay;
    std::filesystem::path _folder;
};

} // namespace quorrel::server::auth
