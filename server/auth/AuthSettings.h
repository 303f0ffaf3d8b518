#pragma once
// Settings of the sign-in service, with the defaults an operator gets when the configuration file's
// [auth] section leaves a key out. The network layer fills this from the TOML file; the keys are
// documented in docs/auth.md.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace quorrel::server::auth {

struct AuthSettings {
    // Project id: the `aud` of our ID tokens and the tail of their issuer
    // "https://securetoken.google.com/<project_id>". [auth] project_id
    std::string projectId = "quorrel";

    // When set (a cluster node: [storage] url), accounts and the signing key live in this
    // PostgreSQL, shared by every node; else in the data folder.
    std::string sharedStoreUrl;

    // JWKS JSON file with Google's signing keys; Google sign-in is refused while it is empty or
    // unreadable. Nothing is fetched from the internet. [auth] google_keys_file
    std::filesystem::path googleKeysFile;
    // OAuth client ids whose Google ID tokens are accepted (`aud`). [auth] google_client_ids
    std::vector<std::string> googleClientIds;

    // Lifetime of the ID tokens we issue. [auth] token_lifetime_seconds
    std::chrono::seconds idTokenLifetime{3600};
    // Lifetime of a verification mail's one-time code. [auth] oob_code_lifetime_hours
    std::chrono::hours oobCodeLifetime{72};
    // Lifetime of a password reset mail's one-time code. [auth] password_reset_lifetime_minutes
    std::chrono::minutes passwordResetLifetime{60};

    // Mails with a link (verification, password reset), each kind counted apart: at most
    // `maxMailsPerAccount` to one address, and `maxMailsPerAddress` reset mails asked for from one
    // peer address, within `mailWindow`; more give TOO_MANY_ATTEMPTS_TRY_LATER until it has passed.
    // [auth] max_mails_per_account, max_mails_per_address, mail_window_seconds
    int maxMailsPerAccount = 5;
    int maxMailsPerAddress = 30;
    std::chrono::seconds mailWindow{3600};

    // Throttling of failed sign-ins: more than `maxFailuresPerAccount` failures for one account, or
    // `maxFailuresPerAddress` from one peer address, within `failureWindow` gives
    // TOO_MANY_ATTEMPTS_TRY_LATER until the window has passed.
    // [auth] max_failures_per_account, max_failures_per_address, failure_window_seconds
    int maxFailuresPerAccount = 5;
    int maxFailuresPerAddress = 30;
    std::chrono::seconds failureWindow{15 * 60};

    // With protection on, a wrong password and an unknown address both give
    // INVALID_LOGIN_CREDENTIALS, so sign-in cannot be used to find out who has an account; off, they
    // give INVALID_PASSWORD and EMAIL_NOT_FOUND. [auth] email_enumeration_protection
    bool emailEnumerationProtection = true;

    // Verification mail. With an empty `smtpUrl` ("smtp://host:587" or "smtps://host:465") mails are
    // written as .eml files to `mailFolder` and the link is logged at info level.
    // [auth] smtp_url, smtp_user, smtp_password, mail_from, mail_folder
    std::string smtpUrl;
    std::string smtpUser;
    std::string smtpPassword;
    std::string mailFrom = "Quorrel <no-reply@localhost>";
    // Empty: "mail/" inside the data folder. A relative path is taken inside the data folder.
    std::filesystem::path mailFolder;

    // Base URL that verification links start with, e.g. "https://quorrel.example.org". Never taken from
    // a request's Host header (a client could point the link at another site). When the
    // configuration leaves it empty, the network layer sets "http://<listen address>:<port>".
    // [auth] public_base_url
    std::string publicBaseUrl;

    // Sign-ups from one peer address (an IPv6 address by its /64) within `signUpWindow`; more give
    // TOO_MANY_ATTEMPTS_TRY_LATER until the window has passed.
    // [auth] max_sign_ups_per_address, sign_up_window_seconds
    int maxSignUpsPerAddress = 100;
    std::chrono::seconds signUpWindow{3600};

    // Argon2id hashes need 64 MiB each; this bounds how many run at once, each on a thread of its
    // own, so that other calls never wait behind them. [auth] max_concurrent_hashes
    std::size_t maxConcurrentHashes = 2;
    // Requests that need a hash (sign-up, password sign-in, password change) waiting for one of
    // those threads. A request that finds the queue full, or waits longer than `maxHashWait`, is
    // answered TOO_MANY_ATTEMPTS_TRY_LATER at once. [auth] max_queued_hashes, max_hash_wait_ms
    std::size_t maxQueuedHashes = 32;
    std::chrono::milliseconds maxHashWait{3000};
};

} // namespace quorrel::server::auth
