/*
 * Turns a Google ID token into an identity or the text of a refusal. Verification parses the
 * token, finds the key its header names and checks the signature, and only then judges audience,
 * issuer, expiry and subject. The key map is refreshed on demand just before the signature check;
 * the mutex guards the map and its timestamp, while the claim checks run without it.
 */
#include "server/auth/GoogleIdTokenVerifier.h"

#include "server/auth/Jws.h"

#include "common/Log.h"

#include <algorithm>
#include <fstream>

namespace quorrel::server::auth {

namespace {
// Seconds a token is still accepted after its `exp`: with `exp` 1000 it passes at 1059 and is
// refused at 1060.
constexpr std::int64_t kClockSkewS = 60;
}

GoogleIdTokenVerifier::GoogleIdTokenVerifier(std::filesystem::path keysFile, std::vector<std::string> clientIds,
                                             Clock clock)
    : _keysFile(std::move(keysFile)), _clientIds(std::move(clientIds)), _clock(std::move(clock))
{
}

// The caller must hold _mutex, since this replaces _keys and _loadedAt.
void GoogleIdTokenVerifier::reloadKeysIfChanged()
{
    std::error_code error;
    auto modified = std::filesystem::last_write_time(_keysFile, error);
    // If the file's time cannot be read, the keys already loaded stay in use. An unchanged time
    // skips the parse, except while no keys are loaded.
    if (error || (modified == _loadedAt && !_keys.empty()))
        return;
    std::ifstream in(_keysFile);
    // Parsing without exceptions: broken JSON gives a discarded value, which fails the is_object
    // test below.
    auto document = nlohmann::json::parse(in, nullptr, false);
    std::map<std::string, PkeyPtr> keys;
    if (document.is_object() && document.contains("keys") && document["keys"].is_array()) {
        for (const auto& jwk : document["keys"]) {
            if (auto key = publicKeyFromJwk(jwk))
                keys[stringField(jwk, "kid")] = std::move(key);
        }
    }
    // The new set is built aside, so a broken or half-written file does not wipe out working keys.
    // _loadedAt stays as it was too, so the next call tries the file again.
    if (keys.empty()) {
        log::error("Google key file " + _keysFile.string() + " holds no usable RSA keys");
        return;
    }
    _keys = std::move(keys);
    _loadedAt = modified;
}

std::variant<GoogleIdentity, GoogleTokenProblem> GoogleIdTokenVerifier::verify(std::string_view idToken)
{
    auto jwt = parseJwt(idToken);
    if (!jwt)
        return GoogleTokenProblem{"Unable to parse Google id_token: " + std::string(idToken.substr(0, 64))};
    if (stringField(jwt->header, "alg") != "RS256")
        return GoogleTokenProblem{"Google id_token is not signed with RS256"};
    {
        // Held through the signature check, because a reload on another thread would destroy the
        // map entry whose key is in use.
        std::lock_guard lock(_mutex);
        reloadKeysIfChanged();
        if (_keys.empty())
            return GoogleTokenProblem{"Google sign-in is not configured on this server"};
        const std::string kid = stringField(jwt->header, "kid");
        bool signatureOk = false;
        if (auto it = _keys.find(kid); it != _keys.end())
            signatureOk = verifyRs256(*jwt, it->second.get());
        if (!signatureOk)
            return GoogleTokenProblem{"Invalid Google id_token signature"};
    }
    const auto& claims = jwt->payload;
    const std::string aud = stringField(claims, "aud");
    if (std::find(_clientIds.begin(), _clientIds.end(), aud) == _clientIds.end())
        return GoogleTokenProblem{"Google id_token audience does not match this app"};
    const std::string iss = stringField(claims, "iss");
    if (iss != "accounts.google.com" && iss != "https://accounts.google.com")
        return GoogleTokenProblem{"Google id_token issuer is not Google"};
    auto exp = integerField(claims, "exp");
    if (!exp || *exp + kClockSkewS <= toSeconds(_clock()))
        return GoogleTokenProblem{"Google id_token has expired"};
    GoogleIdentity identity;
    identity.subject = stringField(claims, "sub");
    if (identity.subject.empty())
        return GoogleTokenProblem{"Google id_token has no subject"};
    identity.email = stringField(claims, "email");
    auto verified = claims.find("email_verified");
    // Google has sent the flag both as a boolean and as the text "true".
    identity.emailVerified = verified != claims.end()
        && ((verified->is_boolean() && verified->get<bool>()) || (verified->is_string() && *verified == "true"));
    identity.name = stringField(claims, "name");
    identity.claims = claims;
    return identity;
}

} // namespace quorrel::server::auth
