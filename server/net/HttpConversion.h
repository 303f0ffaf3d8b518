#pragma once
// Converting between Beast's HTTP messages and the plain HttpRequest/HttpResponse values the
// services work on. Pure functions; thread-safe.

#include "server/http/HttpMessage.h"
#include "server/net/Beast.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorrel::server::net {

// Decodes %XX escapes (and '+' as space when `plusIsSpace`, for query strings). Returns nullopt on a
// malformed escape.
[[nodiscard]] std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);

// Nullopt when the target's path or query cannot be decoded.
[[nodiscard]] std::optional<http::HttpRequest> toHttpRequest(const BeastRequest& request, std::string remoteAddress);

[[nodiscard]] bhttp::response<bhttp::string_body> toBeastResponse(const http::HttpResponse& response, unsigned version,
                                                                  bool keepAlive);

} // namespace quorrel::server::net
