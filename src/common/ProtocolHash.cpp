/*
 * Hashes a JSON value by recursion. protocolHash turns a leaf into a tagged text for sha1Base64,
 * and turns an object or array into key and child pointer pairs that childrenHash sorts, hashes
 * through protocolHash again and joins into one text. An empty result means there is no value, and
 * it travels upward: a container whose children all hash to empty is itself empty. The pointers
 * refer into the caller's value, so nothing is copied but the keys.
 */
#include "common/ProtocolHash.h"

#include "common/KeyOrder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <openssl/evp.h>
#include <openssl/sha.h>

namespace quorrel::common {

std::string sha1Base64(const std::string& text)
{
    std::array<unsigned char, SHA_DIGEST_LENGTH> digest{};
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
    // Base64 of 20 bytes takes 4 * 7 = 28 characters; the extra byte holds the terminating NUL
    // that EVP_EncodeBlock writes but leaves out of its returned length.
    std::array<unsigned char, 4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1> encoded{};
    const int length = EVP_EncodeBlock(encoded.data(), digest.data(), SHA_DIGEST_LENGTH);
    return std::string(reinterpret_cast<const char*>(encoded.data()), static_cast<std::size_t>(length));
}

namespace {

std::string numberText(double number)
{
    // Printing the bits as one integer puts the sign and exponent first on any host: 1.0 gives
    // "number:3ff0000000000000".
    const auto bits = std::bit_cast<std::uint64_t>(number);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
    return std::string("number:") + hex;
}

std::string childrenHash(const std::vector<std::pair<std::string, const nlohmann::json*>>& children)
{
    std::vector<std::string_view> keys;
    keys.reserve(children.size());
    // The views point into the strings of `children`, which must stay unchanged while `keys` is in
    // use.
    for (const auto& [key, child] : children)
        keys.push_back(key);
    std::string text;
    for (const std::size_t i : keyOrder(keys)) {
        const auto& [key, child] = children[i];
        const std::string hash = protocolHash(*child);
        if (hash.empty())
            continue;
        text += ':';
        text += key;
        text += ':';
        text += hash;
    }
    return text.empty() ? std::string() : sha1Base64(text);
}

} // namespace

std::string protocolHash(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded: return {};
    case nlohmann::json::value_t::boolean: return sha1Base64(value.get<bool>() ? "boolean:true" : "boolean:false");
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    // Integers go through double too, so 1 and 1.0 hash alike.
    case nlohmann::json::value_t::number_float: return sha1Base64(numberText(value.get<double>()));
    case nlohmann::json::value_t::string: return sha1Base64("string:" + value.get_ref<const std::string&>());
    case nlohmann::json::value_t::object: {
        std::vector<std::pair<std::string, const nlohmann::json*>> children;
        children.reserve(value.size());
        for (const auto& [key, child] : value.items())
            children.emplace_back(key, &child);
        return childrenHash(children);
    }
    case nlohmann::json::value_t::array: {
        std::vector<std::pair<std::string, const nlohmann::json*>> children;
        children.reserve(value.size());
        // The key is the element's position even after a null: [null, true] hashes like {"1":
        // true}.
        for (std::size_t i = 0; i < value.size(); ++i)
            children.emplace_back(std::to_string(i), &value[i]);
        return childrenHash(children);
    }
    case nlohmann::json::value_t::binary: break;
    }
    return {};
}

} // namespace quorrel::common
