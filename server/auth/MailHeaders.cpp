/*
 * Builds mail header values from libsodium's base64, the C time functions and the service's random
 * secrets, keeping no state between calls.
 */
#include "server/auth/MailHeaders.h"

#include "server/auth/Secrets.h"

#include <sodium.h>

#include <ctime>

namespace quorrel::server::auth {

std::string encodedHeaderWord(const std::string& text)
{
    std::string encoded(sodium_base64_encoded_len(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // The encoded length counts a terminating NUL: 3 bytes of text give 5, and dropping the last
    // leaves the 4 base64 characters.
    encoded.pop_back();
    return "=?UTF-8?B?" + encoded + "?=";
}

std::string rfc5322Date(std::chrono::system_clock::time_point time)
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return text;
}

// Unique because each call hashes a new random secret.
std::string newMessageId() { return secretHash(randomSecret()).substr(0, 24) + "@quorrel"; }

} // namespace quorrel::server::auth
