/*
 * Decides who a token stands for, trying the operator token first and the ID token verifier
 * second, and returns either an identity or the reason for refusing.
 */
#include "server/net/Identification.h"

#include <openssl/crypto.h>

namespace quorrel::server::net {

Identification identify(const Services& services, std::string_view token)
{
    Identification result;
    const std::string& operatorToken = services.operatorToken;
    // The lengths must match before the comparison, which reads that many bytes from both sides.
    // With no operator token configured, an empty token does not gain operator access.
    if (!operatorToken.empty() && token.size() == operatorToken.size()
        && CRYPTO_memcmp(token.data(), operatorToken.data(), token.size()) == 0) {
        result.identity = tree::Identity::operatorAccess();
        return result;
    }
    if (!services.verifyIdToken) {
        result.refusal = "token verification is not available";
        return result;
    }
    auto verdict = services.verifyIdToken(token);
    if (!verdict.ok()) {
        result.rejection = verdict.rejection;
        result.refusal = std::string(auth::rejectionText(verdict.rejection));
        return result;
    }
    const auto& claims = verdict.identity->claims;
    if (claims.is_object() && claims.contains("exp") && claims["exp"].is_number()) {
        // An `exp` of 1700000000 seconds becomes 1700000000000 ms.
        result.expiresAtMs = claims["exp"].get<std::int64_t>() * 1000;
    }
    result.identity = tree::Identity::user(verdict.identity->uid, claims);
    return result;
}

} // namespace quorrel::server::net
