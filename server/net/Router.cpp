/*
 * Picks the handler for a plain HTTP request by its path: health first, then paths ending in
 * .json, then the sign-in service. The REST handler starts on the calling thread, while the
 * sign-in service is moved to the blocking pool. Both are wrapped so that an exception becomes an
 * internal error reply, and a shared flag lets just the first answer through.
 */
#include "server/net/Router.h"

#include "common/Log.h"
#include "server/net/ErrorReply.h"
#include "server/net/RestApi.h"

#include <atomic>
#include <memory>

namespace quorrel::server::net {

namespace {

// The size test must come first: for a text shorter than the tail the subtraction would wrap
// around and substr would throw.
bool endsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

} // namespace

bool wantsEventStream(const http::HttpRequest& request)
{
    auto* accept = request.header("accept");
    // A substring search, so the type is also found in a list of several accepted types.
    return request.method == "GET" && accept && accept->find("text/event-stream") != std::string::npos
        && endsWith(request.path, ".json");
}

void route(SharedState& state, http::HttpRequest request, Reply reply)
{
    if (request.path == "/health") {
        http::HttpResponse health;
        health.body = state.stopping() ? R"({"status":"stopping"})" : R"({"status":"ok"})";
        health.status = state.stopping() ? 503 : 200;
        reply(std::move(health));
        return;
    }
    if (endsWith(request.path, ".json")) {
        // A handler that throws answers this request with an error; the server goes on.
        auto answered = std::make_shared<std::atomic<bool>>(false);
        // Copies of this callback share one flag through the pointer. exchange returns the
        // previous value, so if the handler replies and then throws, the error reply below is
        // dropped.
        auto once = [reply = std::move(reply), answered](http::HttpResponse response) {
            if (!answered->exchange(true)) {
                reply(std::move(response));
            }
        };
        try {
            handleRest(state, std::move(request), once);
        } catch (const std::exception& error) {
            log::error(std::string("REST request failed: ") + error.what());
            once(errorResponse(ErrorKind::Internal, "internal error"));
        }
        return;
    }
    if (!state.services().authHttp) {
        reply(errorResponse(ErrorKind::NotFound, "not found"));
        return;
    }
    // The lambda is mutable so that the request can be moved on to the service. It holds state by
    // reference, which works because the SharedState destructor joins the pool before its members
    // go.
    state.runBlocking([&state, request = std::move(request), reply = std::move(reply)]() mutable {
        // Answered once, whether the service answers or throws.
        auto answered = std::make_shared<std::atomic<bool>>(false);
        auto answer = [reply, answered](std::optional<http::HttpResponse> response) {
            if (!answered->exchange(true)) {
                // nullopt means the path is not one of the service's own, so it becomes a 404.
                reply(response ? std::move(*response) : errorResponse(ErrorKind::NotFound, "not found"));
            }
        };
        try {
            state.services().authHttp(std::move(request), answer);
        } catch (const std::exception& error) {
            log::error(std::string("sign-in service failed: ") + error.what());
            answer(errorResponse(ErrorKind::Internal, "internal error"));
        }
    });
}

} // namespace quorrel::server::net
