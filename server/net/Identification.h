#pragma once
// Turning a token from a client into the engine's Identity: the operator token (compared in
// constant time) gives operator access, a valid ID token a signed-in user. Thread-safe.

#include "server/net/Services.h"
#include "server/tree/Identity.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorrel::server::net {

struct Identification {
    std::optional<tree::Identity> identity;        // nullopt: the token was refused
    std::string refusal;                           // why, when refused
    std::optional<auth::TokenRejection> rejection; // the verifier's reason, when it refused
    std::optional<std::int64_t> expiresAtMs;       // a user token's `exp`
};

[[nodiscard]] Identification identify(const Services& services, std::string_view token);

} // namespace quorrel::server::net
