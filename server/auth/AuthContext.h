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
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorrel::server::auth {

struct Session {
    std::string idToken;
    std::string refreshToken;
    std::int64_t expiresInS = 0;
};

// Who made a request with an ID token: the account, and what the token says of its sign-in.
struct Caller {
    Account account;
    std::int64_t authTimeS = 0; // `auth_time`: when the user last signed in
    std::string signInProvider; // "password" or "google.com"
};

class AuthContext {
    struct Storage;

public:
    AuthContext(AuthSettings settings, const std::filesystem::path& dataFolder, Clock clock);
    ~AuthContext();

    const AuthSettings settings;
    const Clock clock;

private:
    [[nodiscard]] static Storage openStorage(const AuthSettings& settings, const std::filesystem::path& dataFolder);
    AuthContext(AuthSettings settings, const std::filesystem::path& dataFolder, Clock clock, Storage&& storage);
    std::unique_ptr<AccountStore> _store;

public:
    AccountStore& store;
    PasswordHasher hasher;
    IdTokens idTokens;
    GoogleIdTokenVerifier google;
    FailureThrottle accountFailures;
    FailureThrottle addressFailures;
    FailureThrottle addressSignUps; // counts sign-ups, not failures
    FailureThrottle accountMails;   // counts mails with a link to an address
    FailureThrottle addressMails;   // counts reset mails asked for from a peer address
    MailOutbox outbox;
    // Told the id of each account deleted; set before the service answers requests.
    std::function<void(const std::string& uid)> accountDeleted;

    // Issues an ID token and a new refresh token for the account, which has just signed in (or,
    // given `authTimeS`, keeps the sign-in time of the session it replaces).
    [[nodiscard]] Session startSession(const Account& account, const std::string& signInProvider,
                                       std::optional<std::int64_t> authTimeS = std::nullopt);
    // The caller behind the request's "idToken"; throws RestError (INVALID_ID_TOKEN,
    // TOKEN_EXPIRED for an expired or revoked token, USER_NOT_FOUND, USER_DISABLED) when there is none.
    [[nodiscard]] Caller caller(const nlohmann::json& body);
    // Ends every session of the account (password change or reset): its refresh grants go, and ID
    // tokens issued up to this second are refused from now on; sets the account's valid-since time.
    void endSessions(Account& account);
    // Verifies one of our ID tokens, including the account's state and its tokens' valid-since time.
    [[nodiscard]] TokenVerdict verifyIdToken(std::string_view token);

    [[nodiscard]] std::int64_t nowMs() const { return toMilliseconds(clock()); }
};

// "USER_DISABLED : The user account has been disabled by an administrator."
[[nodiscard]] RestError userDisabledError();
// "TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled ..." (the
// hosted service's text, which the SDK shows).
[[nodiscard]] RestError tooManyAttemptsError();

} // namespace quorrel::server::auth
