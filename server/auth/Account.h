#pragma once
// One account of the sign-in service, as stored.

#include <cstdint>
#include <optional>
#include <string>

namespace quorrel::server::auth {

struct Account {
    std::string uid;
    std::string email;                       // lower case; may be empty for a Google account without one
    std::optional<std::string> passwordHash; // Argon2id string; none for Google-only accounts
    std::string displayName;
    bool emailVerified = false;
    bool disabled = false;
    std::optional<std::string> googleSubject; // `sub` of the linked Google account
    std::int64_t createdAtMs = 0;
    std::int64_t lastLoginAtMs = 0;
    std::int64_t passwordUpdatedAtMs = 0;
    // ID tokens issued (`iat`) before this second are refused: set past the last password change
    // or disable, so that every token from before it ends.
    std::int64_t tokensValidSinceS = 0;
};

// An account whose tokens were revoked (password change, disable), for the database to end the
// sessions still open with them. `serial` orders revocations across processes.
struct AccountRevocation {
    std::string uid;
    bool disabled = false;
    std::int64_t serial = 0;
};

// A refresh token's row; the token itself is never stored.
struct RefreshGrant {
    std::string uid;
    std::string signInProvider; // "password" or "google.com"
    std::int64_t authTimeS = 0; // when the user signed in, for the ID token's auth_time
};

// What a mailed one-time code is for, stored as the request type that mailed it.
inline constexpr const char* kVerifyEmailPurpose = "VERIFY_EMAIL";
inline constexpr const char* kPasswordResetPurpose = "PASSWORD_RESET";

// A mailed one-time code (verification or password reset); only its hash is stored.
struct OobCode {
    std::string uid;
    std::string email; // the address it was sent to
    std::int64_t expiresAtMs = 0;
    std::string purpose = kVerifyEmailPurpose;
};

} // namespace quorrel::server::auth
