#include "common/Base64.h"

#include <openssl/evp.h>

namespace quorrel::base64 {

std::string Encode(const unsigned char* data, std::size_t size)
{
    std::string text(4 * ((size + 2) / 3), '\0');
    // EVP_EncodeBlock writes no line breaks (unlike the BIO filter) and takes an int length.
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data, static_cast<int>(size));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

std::string Encode(std::string_view bytes)
{
    return Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::optional<std::vector<unsigned char>> Decode(std::string_view text)
{
    if (text.size() % 4 != 0 || text.size() > static_cast<std::size_t>(INT32_MAX))
        return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    // EVP_DecodeBlock trims white space and accepts "=" inside; the stored form has neither.
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool alphabet =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!alphabet)
            return std::nullopt;
    }
    std::vector<unsigned char> bytes(text.size() / 4 * 3);
    int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (decoded < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    bytes.resize(static_cast<std::size_t>(decoded) - padding);
    return bytes;
}

} // namespace quorrel::base64
