/*
 * Wraps libsodium's base64 calls in the URL-safe variant without padding, sizing the buffers and
 * refusing input that decodes only in part.
 */
#include "server/auth/Base64Url.h"

#include <sodium.h>

namespace quorrel::server::auth {

std::string base64UrlEncode(std::string_view bytes)
{
    constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      variant);
    out.resize(out.size() - 1); // the encoder counts the terminating NUL
    return out;
}

std::optional<std::string> base64UrlDecode(std::string_view text)
{
    // An upper bound, cut to the real length below: 4 characters get 6 bytes and use 3.
    std::string out(text.size() * 3 / 4 + 3, '\0');
    size_t length = 0;
    const char* end = nullptr;
    // Given `end`, libsodium stops at the first character outside the alphabet and still reports
    // success. "YWJj=" would pass as "abc", so the end of the text must have been reached.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &length, &end, sodium_base64_VARIANT_URLSAFE_NO_PADDING)
            != 0
        || end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

} // namespace quorrel::server::auth
