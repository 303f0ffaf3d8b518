#pragma once
// Routes one plain HTTP request to the service that answers it: `/health`, the database REST API
// (`/<path>.json`) or the sign-in service (its own paths; it blocks, so it runs on the blocking
// pool). `reply` is called exactly once, from any thread.

#include "server/http/HttpMessage.h"
#include "server/net/SharedState.h"

#include <functional>

namespace quorrel::server::net {

using Reply = std::function<void(http::HttpResponse)>;

void route(SharedState& state, http::HttpRequest request, Reply reply);

// True for a GET that asks for an event stream (`Accept: text/event-stream`).
[[nodiscard]] bool wantsEventStream(const http::HttpRequest& request);

} // namespace quorrel::server::net
