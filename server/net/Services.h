#pragma once
// What the network layer serves: the tree engine, token verification and the sign-in service's
// HTTP paths. Plain values filled by the server's composition root (server/app/Server).

#include "server/auth/TokenVerdict.h"
#include "server/http/HttpMessage.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorrel::server::tree {
class Engine;
}

namespace quorrel::server::net {

struct Services {
    tree::Engine* engine = nullptr;
    // Verifies an ID token from a client (`auth`/`gauth` frames, `?auth=`, `Authorization: Bearer`).
    // Must be thread-safe and fast (it runs on I/O threads).
    std::function<auth::TokenVerdict(std::string_view token)> verifyIdToken;
    // The token that bypasses the rules (quorrelctl); never empty once the server runs.
    std::string operatorToken;
    // The sign-in service's own paths; nullopt for any other path. Blocks; run off the I/O threads.
    std::function<std::optional<http::HttpResponse>(const http::HttpRequest&)> authHttp;
};

} // namespace quorrel::server::net
