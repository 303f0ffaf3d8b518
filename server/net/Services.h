#pragma once
// What the network layer serves: the tree engine, token verification and the sign-in service's
// HTTP paths. Plain values filled by the server's composition root (server/app/Server).

#include "server/auth/TokenVerdict.h"
#include "server/http/HttpMessage.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorrel::server::tree {
class Engine;
}

namespace quorrel::server::net {

class IdentityWatch;

struct Services {
    tree::Engine* engine = nullptr;
    // Verifies an ID token from a client (`auth`/`gauth` frames, `?auth=`, `Authorization: Bearer`).
    // Must be thread-safe and fast (it runs on I/O threads).
    std::function<auth::TokenVerdict(std::string_view token)> verifyIdToken;
    // The token that bypasses the rules (quorrelctl); never empty once the server runs.
    std::string operatorToken;
    // The sign-in service's own paths: answers through the callback (nullopt for any other path),
    // at once or later from another thread (requests waiting for a password hash). May block for
    // the quick requests; run off the I/O threads.
    using AuthReply = std::function<void(std::optional<http::HttpResponse>)>;
    std::function<void(http::HttpRequest, AuthReply)> authHttp;
    // Pokes sessions whose identity ends from outside (token expiry, revoked sessions); may be null.
    std::shared_ptr<IdentityWatch> identityWatch;
};

} // namespace quorrel::server::net
