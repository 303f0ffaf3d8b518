#pragma once
// Compact JWS with RS256: splitting a JWT into its parts, signing and checking signatures.

#include "server/auth/RsaKey.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorrel::server::auth {

struct ParsedJwt {
    nlohmann::json header;
    nlohmann::json payload;
    std::string signingInput; // "<header>.<payload>" as received
    std::string signature;    // raw bytes
};

// nullopt unless the text is three base64url parts whose first two are JSON objects.
[[nodiscard]] std::optional<ParsedJwt> parseJwt(std::string_view token);

// A string member, or "" when it is missing or not a string (hostile tokens carry anything).
[[nodiscard]] std::string stringField(const nlohmann::json& object, const char* name);
// An integer member, or nullopt.
[[nodiscard]] std::optional<std::int64_t> integerField(const nlohmann::json& object, const char* name);

// "<header>.<payload>.<signature>" signed with RS256 by `key`.
[[nodiscard]] std::string signJwt(const nlohmann::json& header, const nlohmann::json& payload, EVP_PKEY* key);

// True when `jwt.signature` is a valid RS256 signature of its signing input under `key`.
[[nodiscard]] bool verifyRs256(const ParsedJwt& jwt, EVP_PKEY* key);

} // namespace quorrel::server::auth
