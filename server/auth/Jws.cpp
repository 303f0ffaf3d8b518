/*
 * Splits, signs and verifies compact RS256 tokens through OpenSSL's EVP calls. Parsing checks only
 * the shape, so a ParsedJwt proves nothing until verifyRs256 has accepted it. The signature covers
 * the exact text received, which is why the parser keeps that slice of the token instead of
 * rebuilding it from the JSON, where spacing or key order could differ.
 */
#include "server/auth/Jws.h"

#include "server/auth/Base64Url.h"

#include <openssl/evp.h>

namespace quorrel::server::auth {

namespace {

std::optional<nlohmann::json> decodeJsonObject(std::string_view part)
{
    auto bytes = base64UrlDecode(part);
    if (!bytes)
        return std::nullopt;
    auto value = nlohmann::json::parse(*bytes, nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

// Frees the OpenSSL context on every way out of the scope.
struct DigestContext {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~DigestContext() { EVP_MD_CTX_free(context); }
};

} // namespace

std::string stringField(const nlohmann::json& object, const char* name)
{
    // On JSON that is not an object, find returns end(), so that gives "" as well instead of
    // throwing.
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<std::int64_t> integerField(const nlohmann::json& object, const char* name)
{
    auto it = object.find(name);
    // A number written as 1000.0 parses as a float and so gives nullopt.
    return it != object.end() && it->is_number_integer() ? std::optional(it->get<std::int64_t>()) : std::nullopt;
}

std::optional<ParsedJwt> parseJwt(std::string_view token)
{
    auto firstDot = token.find('.');
    if (firstDot == std::string_view::npos)
        return std::nullopt;
    auto secondDot = token.find('.', firstDot + 1);
    // Requires exactly two dots: both "a.b" and "a.b.c.d" are refused.
    if (secondDot == std::string_view::npos || token.find('.', secondDot + 1) != std::string_view::npos)
        return std::nullopt;
    auto header = decodeJsonObject(token.substr(0, firstDot));
    auto payload = decodeJsonObject(token.substr(firstDot + 1, secondDot - firstDot - 1));
    auto signature = base64UrlDecode(token.substr(secondDot + 1));
    if (!header || !payload || !signature)
        return std::nullopt;
    return ParsedJwt{std::move(*header), std::move(*payload), std::string(token.substr(0, secondDot)),
                     std::move(*signature)};
}

std::string signJwt(const nlohmann::json& header, const nlohmann::json& payload, EVP_PKEY* key)
{
    std::string input = base64UrlEncode(header.dump()) + "." + base64UrlEncode(payload.dump());
    DigestContext digest;
    size_t length = 0;
    std::string signature;
    // The first EVP_DigestSign call, with no buffer, only reports the space needed, 256 bytes for
    // a 2048-bit key. The second writes the signature and sets its real length, to which the
    // string is then trimmed.
    if (EVP_DigestSignInit(digest.context, nullptr, EVP_sha256(), nullptr, key) == 1
        && EVP_DigestSign(digest.context, nullptr, &length, reinterpret_cast<const unsigned char*>(input.data()),
                          input.size())
            == 1) {
        signature.resize(length);
        EVP_DigestSign(digest.context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(input.data()), input.size());
        signature.resize(length);
    }
    return input + "." + base64UrlEncode(signature);
}

bool verifyRs256(const ParsedJwt& jwt, EVP_PKEY* key)
{
    // EVP picks the signature scheme from the key's type, so another kind of key would be checked
    // by something other than RS256.
    if (key == nullptr || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA)
        return false;
    DigestContext digest;
    // Compared with 1 because EVP_DigestVerify gives 0 for a mismatch and can give a negative
    // value for other errors, which would count as true in a plain test. With no padding set,
    // OpenSSL uses PKCS #1 v1.5 for RSA keys, as RS256 requires.
    return EVP_DigestVerifyInit(digest.context, nullptr, EVP_sha256(), nullptr, key) == 1
        && EVP_DigestVerify(digest.context, reinterpret_cast<const unsigned char*>(jwt.signature.data()),
                            jwt.signature.size(), reinterpret_cast<const unsigned char*>(jwt.signingInput.data()),
                            jwt.signingInput.size())
        == 1;
}

} // namespace quorrel::server::auth
