/*
 * Answers one database request, from its target to its response. handleRest resolves the path and
 * caller first, passes a GET to read, and turns the other accepted methods into one engine merge
 * or set. A write's body is checked and prepared before the apply order is entered, and the engine
 * reports the outcome to a completion that builds the response. A problem found before that point
 * is answered at once and returns, so the engine applies nothing for it.
 */
#include "server/net/RestApi.h"

#include "common/ProtocolHash.h"
#include "common/PushId.h"
#include "server/net/ErrorReply.h"
#include "server/net/JsonNesting.h"
#include "server/net/RestRequest.h"
#include "server/tree/Engine.h"

namespace quorrel::server::net {

using nlohmann::json;

namespace {

// The ETag of a value is its protocol hash; nothing there has none, so it gets a name of its own.
constexpr std::string_view kNullETag = "null_etag";

// An empty hash stands for no value here. The if-match handling in handleRest maps the name back
// to an empty hash, so the two must stay in step.
std::string etagOf(const json& value)
{
    auto hash = common::protocolHash(value);
    return hash.empty() ? std::string(kNullETag) : hash;
}

// The comparison is exact: a missing parameter or another spelling, such as TRUE for true, counts
// as not set.
bool flag(const http::HttpRequest& request, const char* name, const char* value)
{
    const std::string* found = request.param(name);
    return found && *found == value;
}

http::HttpResponse jsonResponse(const json& value, int status = 200)
{
    http::HttpResponse response;
    response.status = status;
    // With the replace handler, invalid UTF-8 in a stored string becomes the replacement
    // character; the default handler would throw here.
    response.body = value.dump(-1, ' ', false, json::error_handler_t::replace);
    return response;
}

// A 204 has no body, so the content type is cleared too. Only successful results come through
// here; errors keep their body even with print=silent.
http::HttpResponse silentOr(const http::HttpRequest& request, const json& value)
{
    if (flag(request, "print", "silent")) {
        http::HttpResponse response;
        response.status = 204;
        response.contentType.clear();
        return response;
    }
    return jsonResponse(value);
}

// The generator is shared by all POST requests of the process and is created on first use.
common::PushIdGenerator& pushIds()
{
    static common::PushIdGenerator generator;
    return generator;
}

// Runs either directly from handleRest or later from the engine's deferred call, so it answers
// through reply and returns nothing.
void read(tree::Engine& engine, const http::HttpRequest& request, const RestTarget& target, const Reply& reply)
{
    bool shallow = flag(request, "shallow", "true");
    if (shallow && target.query) {
        reply(errorResponse(ErrorKind::BadRequest, "shallow=true cannot be combined with a query"));
        return;
    }
    auto result = shallow ? engine.getShallow(target.identity, target.path)
                          : engine.get(target.identity, target.path, target.query);
    if (!result.status.ok()) {
        reply(errorResponse(result.status));
        return;
    }
    auto response = silentOr(request, result.value);
    // Set after the silent choice, so a 204 carries the ETag as well.
    if (const std::string* wantsETag = request.header("x-firebase-etag"); wantsETag && *wantsETag == "true") {
        response.headers["ETag"] = etagOf(result.value);
    }
    reply(std::move(response));
}

} // namespace

void handleRest(SharedState& state, http::HttpRequest request, Reply reply)
{
    std::string error;
    bool unauthorized = false;
    auto target = readRestTarget(state.services(), request, error, unauthorized);
    if (!target) {
        reply(errorResponse(unauthorized ? ErrorKind::Unauthorized : ErrorKind::BadRequest, error));
        return;
    }
    const std::string& method = request.method;
    if (method == "GET") {
        // A cluster node with fresh reads answers once it has applied the shared head.
        auto& engine = *state.services().engine;
        // A false result means the engine did not take the callback, and the read happens here
        // instead. The callback copies request, target and reply because it can outlive this call,
        // and because the direct read still needs them.
        if (!engine.deferRead(false,
                              [&engine, request, target = *target, reply] { read(engine, request, target, reply); })) {
            read(engine, request, *target, reply);
        }
        return;
    }
    if (method != "PUT" && method != "POST" && method != "PATCH" && method != "DELETE") {
        reply(errorResponse(ErrorKind::MethodNotAllowed, "method not allowed"));
        return;
    }
    json value;
    if (method != "DELETE") {
        // The nesting is checked on the raw text, before a tree of that depth is built.
        if (jsonNestsDeeperThan(request.body)) {
            reply(errorResponse(ErrorKind::BadRequest, "Invalid data; the JSON value is nested too deeply."));
            return;
        }
        // With exceptions turned off, a parse failure yields a discarded value, which is tested
        // below. A DELETE skips this block and leaves value as JSON null, which is then set like a
        // PUT of null.
        value = json::parse(request.body, nullptr, false);
        if (value.is_discarded()) {
            reply(errorResponse(ErrorKind::BadRequest, "Invalid data; couldn't parse JSON object, array, or value."));
            return;
        }
    }
    std::optional<std::string> expectedHash;
    if (const std::string* ifMatch = request.header("if-match")) {
        // Turns the ETag form back into the engine's form: null_etag becomes an empty hash, which
        // differs from nullopt, where no condition was given.
        expectedHash = *ifMatch == kNullETag ? std::string() : *ifMatch;
    }
    auto& engine = *state.services().engine;
    auto connection = state.nextConnectionId();
    // Owns copies of request and reply, since the engine may call it after handleRest has
    // returned.
    auto done = [request, reply](tree::WriteResult result) {
        if (result.status.code == server::StatusCode::DataStale) {
            auto response = errorResponse(result.status);
            // A failed condition returns the ETag of the value that came with the result, so the
            // client can retry against it.
            response.headers["ETag"] = etagOf(result.value);
            reply(std::move(response));
        } else if (!result.status.ok()) {
            reply(errorResponse(result.status));
        } else {
            reply(silentOr(request, result.value));
        }
    };
    if (method == "PATCH") {
        if (!value.is_object()) {
            reply(errorResponse(ErrorKind::BadRequest, "PATCH needs a JSON object"));
            return;
        }
        // Prepared before the apply-order lock, so only the engine's own work runs under it.
        auto prepared = engine.prepareMerge(target->path, std::move(value));
        state.applyOrder().run([&](ApplyOrder::Step) {
            engine.merge(connection, target->identity, std::move(prepared), std::move(done));
        });
    } else if (method == "POST") {
        auto key = pushIds().next();
        // The root already ends in a slash: "/" gives "/key", while "/a/b" gives "/a/b/key".
        auto path = target->path == "/" ? "/" + key : target->path + "/" + key;
        auto prepared = engine.prepareSet(path, std::move(value));
        state.applyOrder().run([&](ApplyOrder::Step) {
            engine.set(connection, target->identity, std::move(prepared), std::nullopt,
                       [done, key](tree::WriteResult result) {
                           // On success the client gets the generated key instead of the written
                           // value; a failure passes through unchanged.
                           if (result.status.ok()) {
                               result.value = json{{"name", key}};
                           }
                           done(std::move(result));
                       });
        });
    } else {
        // Serves both PUT and DELETE, and is the branch that hands the if-match condition to the
        // engine.
        auto prepared = engine.prepareSet(target->path, std::move(value));
        state.applyOrder().run([&](ApplyOrder::Step) {
            engine.set(connection, target->identity, std::move(prepared), std::move(expectedHash), std::move(done));
        });
    }
}

} // namespace quorrel::server::net
