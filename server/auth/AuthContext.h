#pragma once
// Everything the endpoints share: settings, the store, hashing, tokens, throttles and the outbox,
// plus the steps several endpoints take (start a session, find the caller's account).
//
// Thread-safety: thread-safe; every member is.

#include "server/auth/AccountStore.h"
#include "server/auth/AuthSettings.h"
#include "server/auth/Clock.h"
#include "server/auth/FailureThrottle.h"
#include "server/auth/GoogleIdTokenVerifier.h"
#include "server/auth/IdTokens.h"
#include "server/auth/MailOutbox.h"
#include "server/auth/PasswordHasher.h"
#include "server/auth/RestError.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace quorrel::server::auth {

struct Session {
    std::string idToken;
    std::string refreshToken;
    std::int64_t expiresInS = 0;
};

class AuthContext {
public:
    AuthContext(AuthSettings settings, const std::filesystem::path& dataFolder, Clock clock);

    const AuthSettings settings;
    const Clock clock;
    AccountStore store;
    PasswordHasher hasher;
    IdTokens idTokens;
    GoogleIdTokenVerifier google;
    FailureThrottle accountFailures;
    FailureThrottle addressFailures;
    MailOutbox outbox;

    // Issues an ID token and a new refresh token for the account, which has just signed in.
    [[nodiscard]] Session startSession(const Account& account, const std::string& signInProvider);
    // The account behind the request's "idToken"; throws RestError (INVALID_ID_TOKEN,
    // TOKEN_EXPIRED, USER_NOT_FOUND, USER_DISABLED) when there is none.
    [[nodiscard]] Account callerAccount(const nlohmann::json& body);
    // Verifies one of our ID tokens, including the account's state.
    [[nodiscard]] TokenVerdict verifyIdToken(std::string_view token);

    [[nodiscard]] std::int64_t nowMs() const { return toMilliseconds(clock()); }
};

// "USER_DISABLED : The user account has been disabled by an administrator."
[[nodiscard]] RestError userDisabledError();

} // namespace quorrel::server::auth
