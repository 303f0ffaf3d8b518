/*
 * Draws secrets and account ids from libsodium's random generator and hashes secrets for storage.
 * The functions keep no state of their own.
 */
#include "server/auth/Secrets.h"

#include "server/auth/Base64Url.h"

#include <sodium.h>

#include <array>

namespace quorrel::server::auth {

std::string randomSecret()
{
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return base64UrlEncode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string secretHash(std::string_view secret)
{
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
    // sodium_bin2hex also writes a terminating NUL, so 32 bytes need 65 characters; the last is
    // dropped again to leave 64.
    std::string hex(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    hex.pop_back();
    return hex;
}

std::string randomAccountId()
{
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string id(28, '\0');
    // randombytes_uniform picks evenly among the 62 characters; a random byte modulo 62 would
    // favour the first eight.
    for (char& c : id)
        c = alphabet[randombytes_uniform(static_cast<uint32_t>(alphabet.size()))];
    return id;
}

} // namespace quorrel::server::auth
