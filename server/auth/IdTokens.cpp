/*
 * Issues the service's signed ID tokens and checks them again with the same RSA key. Issuing
 * builds the claims from the account; verification demands the same issuer and project id, and the
 * first check that fails decides the rejection. Nothing here looks up an account, so a token that
 * passes may still belong to one that has been disabled since.
 */
#include "server/auth/IdTokens.h"

#include "server/auth/Jws.h"

#include <algorithm>

namespace quorrel::server::auth {

namespace {
// Tolerated difference between our clock and the issuing clock (several servers, one key file).
constexpr std::int64_t kClockSkewS = 300;
} // namespace

// Verification below does not produce the UnknownAccount, AccountDisabled and Revoked reasons;
// they depend on account data it does not have.
std::string_view rejectionText(TokenRejection rejection)
{
    switch (rejection) {
    case TokenRejection::Malformed: return "malformed token";
    case TokenRejection::UnsignedAlgNone: return "unsigned token (alg none)";
    case TokenRejection::WrongAlgorithm: return "unexpected signature algorithm";
    case TokenRejection::BadSignature: return "invalid signature";
    case TokenRejection::WrongAudience: return "token issued for another project";
    case TokenRejection::Expired: return "token expired";
    case TokenRejection::NotYetValid: return "token issued in the future";
    case TokenRejection::UnknownAccount: return "unknown account";
    case TokenRejection::AccountDisabled: return "account disabled";
    case TokenRejection::Revoked: return "token revoked by a password change or disable";
    }
    // Reached for a value that no case names. Leaving out a default label lets compilers warn when
    // an enumerator is not handled.
    return "invalid token";
}

// The initialisers rely on the order of the members: _kid is computed from _key and _issuer from
// _projectId, so each source must be declared first. Reading the parameters instead would see
// moved-from values.
IdTokens::IdTokens(PkeyPtr signingKey, std::string projectId, std::chrono::seconds lifetime, Clock clock)
    : _key(std::move(signingKey)), _kid(keyId(_key.get())), _projectId(std::move(projectId)),
      _issuer("https://securetoken.google.com/" + _projectId), _lifetime(lifetime), _clock(std::move(clock))
{
}

std::string IdTokens::issue(const Account& account, std::string_view signInProvider, std::int64_t authTimeS) const
{
    // Never before the account's valid-since second: a token made in the second of a password
    // change, after it, must outlive the tokens made before it in that second.
    const std::int64_t now = std::max(toSeconds(_clock()), account.tokensValidSinceS);
    // The braces below make each entry a one-element array, such as "email": ["x"]. Providers the
    // account lacks are left out.
    nlohmann::json identities = nlohmann::json::object();
    if (!account.email.empty())
        identities["email"] = {account.email};
    if (account.googleSubject)
        identities["google.com"] = {*account.googleSubject};
    // `exp` counts from the raised `now`: with the clock at 1000, valid-since 1005 and a lifetime
    // of 3600, `iat` is 1005 and `exp` is 4605.
    nlohmann::json claims = {
        {"iss", _issuer},     {"aud", _projectId}, {"auth_time", authTimeS},        {"user_id", account.uid},
        {"sub", account.uid}, {"iat", now},        {"exp", now + _lifetime.count()}};
    if (!account.email.empty()) {
        claims["email"] = account.email;
        claims["email_verified"] = account.emailVerified;
    }
    if (!account.displayName.empty())
        claims["name"] = account.displayName;
    claims["firebase"] = {{"identities", identities}, {"sign_in_provider", std::string(signInProvider)}};
    return signJwt({{"alg", "RS256"}, {"kid", _kid}, {"typ", "JWT"}}, claims, _key.get());
}

TokenVerdict IdTokens::verify(std::string_view token) const
{
    auto reject = [](TokenRejection why) { return TokenVerdict{std::nullopt, why}; };
    auto jwt = parseJwt(token);
    if (!jwt)
        return reject(TokenRejection::Malformed);
    const std::string alg = stringField(jwt->header, "alg");
    // A missing or non-text `alg` reads as "" and is treated like "none".
    if (alg == "none" || alg.empty())
        return reject(TokenRejection::UnsignedAlgNone);
    if (alg != "RS256")
        return reject(TokenRejection::WrongAlgorithm);
    // Comes before any claim is read, since until it passes the payload is just text the sender
    // chose.
    if (!verifyRs256(*jwt, _key.get()))
        return reject(TokenRejection::BadSignature);

    const auto& claims = jwt->payload;
    if (stringField(claims, "iss") != _issuer || stringField(claims, "aud") != _projectId)
        return reject(TokenRejection::WrongAudience);
    const std::string uid = stringField(claims, "sub");
    auto exp = integerField(claims, "exp");
    auto iat = integerField(claims, "iat");
    if (uid.empty() || !exp || !iat)
        return reject(TokenRejection::Malformed);
    const std::int64_t now = toSeconds(_clock());
    // Expiry gets no grace, but issue time does: at second 1000, a token with `exp` 1000 is
    // refused, while `iat` 1300 passes and 1301 does not.
    if (*exp <= now)
        return reject(TokenRejection::Expired);
    if (*iat > now + kClockSkewS)
        return reject(TokenRejection::NotYetValid);
    // The identity being present marks success; the rejection beside it means nothing then.
    return TokenVerdict{VerifiedIdentity{uid, claims}, TokenRejection::Malformed};
}

} // namespace quorrel::server::auth
