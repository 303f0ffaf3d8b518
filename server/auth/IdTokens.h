#pragma once
// Our ID tokens: RS256 JWTs with the claims the SDK and the database read, signed with the
// service's own key, and their verification.
//
// Thread-safety: thread-safe (immutable after construction).

#include "server/auth/Account.h"
#include "server/auth/Clock.h"
#include "server/auth/RsaKey.h"
#include "server/auth/TokenVerdict.h"

#include <chrono>
#include <string>
#include <string_view>

namespace quorrel::server::auth {

class IdTokens {
public:
    IdTokens(PkeyPtr signingKey, std::string projectId, std::chrono::seconds lifetime, Clock clock);

    // A fresh token for the account; `authTimeS` is when the user signed in. Its `iat` is never
    // before the account's tokensValidSinceS.
    [[nodiscard]] std::string issue(const Account& account, std::string_view signInProvider,
                                    std::int64_t authTimeS) const;
    // Checks signature, algorithm, issuer, audience and time; the account checks are the caller's.
    [[nodiscard]] TokenVerdict verify(std::string_view token) const;

    [[nodiscard]] std::chrono::seconds lifetime() const { return _lifetime; }

private:
    PkeyPtr _key;
    std::string _kid;
    std::string _projectId;
    std::string _issuer;
    std::chrono::seconds _lifetime;
    Clock _clock;
};

} // namespace quorrel::server::auth
