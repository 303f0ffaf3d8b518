#pragma once
// What the REST API and event streams read from a request: the tree path (from `/<path>.json`),
// the caller (from `?auth=` or `Authorization: Bearer`), and the query parameters as the engine's
// Query. Pure; thread-safe.

#include "server/http/HttpMessage.h"
#include "server/net/Identification.h"
#include "server/tree/Query.h"

#include <optional>
#include <string>

namespace quorrel::server::net {

struct RestTarget {
    std::string path;        // "/a/b"; "/" for the root
    tree::Identity identity; // anonymous when no token was given
    std::optional<std::int64_t> expiresAtMs;
    std::optional<tree::Query> query;
};

// Nullopt with `error` set (and `unauthorized` for a refused token) when the request is unusable.
[[nodiscard]] std::optional<RestTarget> readRestTarget(const Services& services, const http::HttpRequest& request,
                                                       std::string& error, bool& unauthorized);

// The caller's token, from `?auth=` or `Authorization: Bearer`; empty when none.
[[nodiscard]] std::string restToken(const http::HttpRequest& request);

} // namespace quorrel::server::net
