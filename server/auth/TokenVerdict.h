#pragma once
// What verifying one of our ID tokens yields: the verified identity, or why it was refused.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace quorrel::server::auth {

enum class TokenRejection {
    Malformed,       // not three base64url parts of JSON
    UnsignedAlgNone, // "alg":"none": never accepted
    WrongAlgorithm,  // any algorithm but the one we sign with
    BadSignature,    // signed with another key, or altered
    WrongAudience,   // issued for another project (`aud` / `iss`)
    Expired,         // `exp` has passed
    NotYetValid,     // `iat` in the future beyond clock skew
    UnknownAccount,  // the account no longer exists
    AccountDisabled, // an operator disabled the account
    Revoked,         // issued before the account's last password change or disable
};

// Short English reason for logs and the database's error replies.
[[nodiscard]] std::string_view rejectionText(TokenRejection rejection);

struct VerifiedIdentity {
    std::string uid;       // `sub` / `user_id`
    nlohmann::json claims; // the whole payload, as the database rules see it
};

struct TokenVerdict {
    std::optional<VerifiedIdentity> identity;             // set when the token is valid
    TokenRejection rejection = TokenRejection::Malformed; // meaningful only without identity

    [[nodiscard]] bool ok() const { return identity.has_value(); }
};

} // namespace quorrel::server::auth
