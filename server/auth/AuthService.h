#pragma once
// The sign-in service: the identity REST API the official SDK speaks (accounts:signUp,
// signInWithPassword, lookup, sendOobCode, update, resetPassword, signInWithIdp; the secure-token
// refresh), the e-mail verification and password reset pages, and ID token verification for the
// database.
//
// It keeps its accounts in "auth.sqlite" inside the data folder and its token signing key in
// "auth-signing-key.pem" (mode 0600, made at first start).
//
// Thread-safety: every public member is thread-safe and may be called from any thread.
// handle() blocks: it runs SQLite statements and Argon2id (tens of milliseconds, 64 MiB each), so the
// network layer must call it (or handleAsync) from worker threads, never from an io thread. verifyIdToken() is fast
// (one signature check and one indexed read) and may be called wherever the database needs it.

#include "server/auth/Account.h"
#include "server/auth/AuthSettings.h"
#include "server/auth/Clock.h"
#include "server/auth/TokenVerdict.h"
#include "server/http/HttpMessage.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel::server::auth {

// One account as operators see it (quorrelctl accounts list).
struct AccountSummary {
    std::string uid;
    std::string email;
    std::string displayName;
    bool emailVerified = false;
    bool disabled = false;
    std::vector<std::string> providers; // "password", "google.com"
    std::int64_t createdAtMs = 0;
    std::int64_t lastLoginAtMs = 0;
};

class AuthService {
public:
    // Opens (or creates) the store and the signing key in `dataFolder`, creating the folder when
    // missing. Throws std::runtime_error with a clear message when either cannot be used.
    AuthService(AuthSettings settings, const std::filesystem::path& dataFolder);
    // The same, reading time from `clock` (tests move it to expire tokens and codes).
    AuthService(AuthSettings settings, const std::filesystem::path& dataFolder, Clock clock);
    ~AuthService();
    AuthService(const AuthService&) = delete;
    AuthService& operator=(const AuthService&) = delete;

    // Answers the service's paths:
    //   POST /identitytoolkit.googleapis.com/v1/accounts:<method>
    //   POST /securetoken.googleapis.com/v1/token
    //   GET  /__/auth/action?mode=verifyEmail&oobCode=...   (the link in verification mails)
    //   GET  /__/auth/action?mode=resetPassword&oobCode=... (the form in password reset mails)
    //   POST /__/auth/action                                (that form, sent)
    //   OPTIONS on any of them (CORS preflight)
    // and returns nullopt for every other path, so the caller can try its other services.
    [[nodiscard]] std::optional<http::HttpResponse> handle(const http::HttpRequest& request);

    // handle() for the network layer, answering through `done`. Requests that need a password hash
    // (sign-up, password sign-in, password change or reset) go to the hashing threads' bounded queue and
    // `done` runs there; a full queue or a long wait gets TOO_MANY_ATTEMPTS_TRY_LATER. Every other
    // request is answered on the calling thread, so lookups, refreshes and token checks never wait
    // behind hashes. Blocks like handle() for those; call it from a worker thread.
    using Responder = std::function<void(std::optional<http::HttpResponse>)>;
    void handleAsync(http::HttpRequest request, Responder done);

    // Checks one of our ID tokens: signature, algorithm, issuer/audience, expiry, and that its
    // account exists and is not disabled.
    [[nodiscard]] TokenVerdict verifyIdToken(std::string_view idToken) const;

    // `listener` hears the id of each account deleted (accounts:delete), on the thread that
    // answered; call before the service answers requests.
    void onAccountDeleted(std::function<void(const std::string& uid)> listener);

    // Operator calls. The setters return false when no account has that e-mail address. A
    // disable ends every session of the account: its refresh tokens, and its ID tokens for good.
    [[nodiscard]] std::vector<AccountSummary> listAccounts() const;
    bool verifyEmail(std::string_view email);
    bool disableAccount(std::string_view email);
    bool enableAccount(std::string_view email);

    // Accounts whose sessions ended (password change, disable) since `cursor`, in this process or
    // another one on the same data folder, oldest first; advances `cursor`. A negative cursor
    // starts at the latest revocation and yields nothing. Cheap (one indexed read): the database
    // polls it to end the open connections of those accounts.
    [[nodiscard]] std::vector<AccountRevocation> revocationsAfter(std::int64_t& cursor) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace quorrel::server::auth
