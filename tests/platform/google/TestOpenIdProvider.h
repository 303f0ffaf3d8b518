#pragma once
// Stands in for Google's OpenID provider on loopback: the authorization page (answered at once with
// the user's choice as a redirect) and the token endpoint, which checks the PKCE verifier and
// returns an ID token signed by the test issuer. Strict like the real one: a request it would
// refuse gets an error, never a token.
//
// Thread-safety: serves on a thread of its own; the setters and counters may be used from the test.

#include "GoogleTestIssuer.h"

#include <QUrl>

#include <memory>
#include <string>

namespace quorrel::test {

class TestOpenIdProvider {
public:
    enum class UserChoice { Approve, Deny };

    TestOpenIdProvider(const GoogleTestIssuer& issuer, std::string clientId);
    ~TestOpenIdProvider();
    TestOpenIdProvider(const TestOpenIdProvider&) = delete;
    TestOpenIdProvider& operator=(const TestOpenIdProvider&) = delete;

    [[nodiscard]] QUrl authorizationUrl() const;
    [[nodiscard]] QUrl tokenUrl() const;

    void setUserChoice(UserChoice choice);
    // The token endpoint refuses every code with invalid_grant (an expired or reused code).
    void setRefuseCodes(bool refuse);
    // Claims merged over the issuer's defaults in the ID tokens handed out.
    void setIdTokenClaims(const nlohmann::json& claims);

    [[nodiscard]] int tokenRequests() const;
    [[nodiscard]] int tokensIssued() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace quorrel::test
