/*
 * Builds RS256-signed ID tokens and the matching JWKS file from a single RSA key. The key's id is
 * computed once at construction and goes into both the published JWK and each token's header,
 * which ties a token to the key that checks it. Tokens start from fixed claims that a caller can
 * override one by one to make a faulty token.
 */
#include "GoogleTestIssuer.h"

#include "server/auth/Jws.h"

#include <openssl/evp.h>

#include <fstream>
#include <map>
#include <mutex>

namespace quorrel::test {

GoogleTestIssuer::GoogleTestIssuer() : GoogleTestIssuer(server::auth::generateRsaKey()) {}

// _key is declared before _kid, so it already holds the moved key when the id is computed from it.
GoogleTestIssuer::GoogleTestIssuer(server::auth::PkeyPtr key)
    : _key(std::move(key)), _kid(server::auth::keyId(_key.get()))
{
}

server::auth::PkeyPtr GoogleTestIssuer::cachedKey(int slot)
{
    // RSA key generation takes half a second here: each slot's key is made once per test program.
    static std::map<int, server::auth::PkeyPtr> keys;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    auto& key = keys[slot];
    if (!key)
        key = server::auth::generateRsaKey();
    // The map and the returned pointer each release the key, so the extra reference keeps the
    // cached one alive after the caller is done.
    EVP_PKEY_up_ref(key.get());
    return server::auth::PkeyPtr(key.get());
}

void GoogleTestIssuer::writeJwks(const std::filesystem::path& file) const
{
    // The temporary stream closes at the end of this statement, so the file is complete on return.
    std::ofstream(file) << nlohmann::json{{"keys", {server::auth::publicJwk(_key.get(), _kid)}}}.dump(2);
}

std::string GoogleTestIssuer::idToken(const std::string& audience, const nlohmann::json& extra,
                                      std::chrono::system_clock::time_point now) const
{
    const auto iat = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    nlohmann::json claims = {{"iss", "https://accounts.google.com"},
                             {"aud", audience},
                             {"azp", audience},
                             {"sub", "109876543210"},
                             {"email", "carla@gmail.com"},
                             {"email_verified", true},
                             {"name", "Carla"},
                             {"iat", iat},
                             {"exp", iat + 3600}};
    // The default extra is a JSON null, which update() would reject with an exception.
    if (extra.is_object())
        claims.update(extra);
    return server::auth::signJwt({{"alg", "RS256"}, {"kid", _kid}, {"typ", "JWT"}}, claims, _key.get());
}

} // namespace quorrel::test
