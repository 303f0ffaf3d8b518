#include "backend/RandomPassword.h"

#include <openssl/rand.h>

#include <stdexcept>
#include <string_view>
#include <vector>

namespace quorrel::backend {

QString RandomPassword(int length)
{
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
    if (length > 0 && RAND_bytes(bytes.data(), length) != 1)
        throw std::runtime_error("secure random source failed");
    QString password;
    // 64 divides 256, so the low six bits of a random byte pick a letter uniformly.
    for (unsigned char byte : bytes)
        password += QChar(alphabet[byte & 0x3F]);
    return password;
}

} // namespace quorrel::backend
