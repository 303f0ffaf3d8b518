#pragma once
// RSA keys for RS256 signatures: our token signing key (PEM file) and the public keys of a JWKS
// document (Google's signing keys).

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

using EVP_PKEY = struct evp_pkey_st;

namespace quorrel::server::auth {

struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const;
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

// Loads the private key at `path`, or generates a 2048-bit key and writes it there with mode 0600
// when the file does not exist. Throws std::runtime_error when the file exists but is unusable.
[[nodiscard]] PkeyPtr loadOrCreatePrivateKey(const std::filesystem::path& path);
// The RSA private key in `pem`; throws std::runtime_error naming `what` for anything else.
[[nodiscard]] PkeyPtr privateKeyFromPem(const std::string& pem, const std::string& what);
[[nodiscard]] PkeyPtr generateRsaKey();

// The public key of an RSA JWK ({"kty":"RSA","n":…,"e":…}); null for anything else.
[[nodiscard]] PkeyPtr publicKeyFromJwk(const nlohmann::json& jwk);
// The JWK form of a key's public half, with the given key id (tests write these into JWKS files).
[[nodiscard]] nlohmann::json publicJwk(EVP_PKEY* key, std::string_view kid);
// Stable short id of a key's public half (for the JWT header's "kid").
[[nodiscard]] std::string keyId(EVP_PKEY* key);
// PEM text of the private key (tests use it to sign tokens as the server would).
[[nodiscard]] std::string privateKeyPem(EVP_PKEY* key);

} // namespace quorrel::server::auth
