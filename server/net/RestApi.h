#pragma once
// The database REST API: GET/PUT/POST/PATCH/DELETE on `/<path>.json`, with `orderBy` and its
// bounds and limits, `shallow=true`, `print=silent`, `X-Firebase-ETag: true` and `if-match`
// conditional writes. Tokens come as `?auth=` or `Authorization: Bearer`. A write is answered once
// it is durable. `reply` is called exactly once, from any thread.

#include "server/net/Router.h"

namespace quorrel::server::net {

void handleRest(SharedState& state, http::HttpRequest request, Reply reply);

} // namespace quorrel::server::net
