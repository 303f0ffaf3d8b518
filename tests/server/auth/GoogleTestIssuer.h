#pragma once
// Stands in for Google's token issuer in tests: an RSA key of its own, its JWKS file for the
// server's `google_keys_file`, and Google-shaped ID tokens signed with it.

#include "server/auth/RsaKey.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <string>

namespace quorrel::test {

class GoogleTestIssuer {
public:
    // With a new key of its own.
    GoogleTestIssuer();
    explicit GoogleTestIssuer(server::auth::PkeyPtr key);

    // A key shared by every caller passing the same slot in this test program (a fresh one per slot).
    [[nodiscard]] static server::auth::PkeyPtr cachedKey(int slot);

    // Writes {"keys":[<this issuer's public JWK>]} to `file`.
    void writeJwks(const std::filesystem::path& file) const;

    // An ID token as Google issues it, for `audience`, valid for an hour from `now`; `extra` claims
    // are merged over the defaults (sub, email, email_verified, name, iss, iat, exp).
    [[nodiscard]] std::string
    idToken(const std::string& audience, const nlohmann::json& extra = {},
            std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const;

    [[nodiscard]] const std::string& kid() const { return _kid; }

private:
    server::auth::PkeyPtr _key;
    std::string _kid;
};

} // namespace quorrel::test
