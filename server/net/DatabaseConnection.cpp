/*
 * Turns each text message of one client into calls on the tree engine and queues the JSON answers.
 * onMessage checks and parses the text, then handleControl or handleRequest picks a handler, which
 * validates its body before it touches the engine. Writes, listens, identity changes and the
 * closing batches run as numbered apply steps, and outgoing messages carry a step number to the
 * outbox, which orders them. Identity changes go through adoptIdentity, which also cancels the
 * listens the new identity may not hold. A write is answered later by the callback from
 * completion; the other handlers reply themselves.
 */
#include "server/net/DatabaseConnection.h"

#include "common/Log.h"
#include "common/TreePath.h"
#include "server/net/Identification.h"
#include "server/net/JsonNesting.h"
#include "server/net/PushMessage.h"

#include <random>

namespace quorrel::server::net {

using nlohmann::json;

namespace {

// Gives 64 random bits as 16 hex digits, lowest four bits first: the value 0x2a becomes "a2"
// followed by fourteen zeros.
std::string newSessionId()
{
    // Each thread seeds its own generator once, so concurrent hellos need no lock.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdef";
    std::string id;
    auto bits = random();
    for (int i = 0; i < 16; ++i, bits >>= 4) {
        id.push_back(digits[bits & 15]);
    }
    return id;
}

// The pointer aims into `body` and lasts only as long as it does. A missing field and one of
// another type both give null, so callers treat them alike.
const std::string* stringField(const json& body, const char* name)
{
    auto it = body.find(name);
    return it != body.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

server::Status invalid(std::string message) { return {server::StatusCode::InvalidData, std::move(message)}; }

// An absent tag, a string or 1.5 gives nullopt, and the listen or unlisten then counts as
// untagged.
std::optional<std::int64_t> tagOf(const json& body)
{
    auto it = body.find("t");
    return it != body.end() && it->is_number_integer() ? std::optional(it->get<std::int64_t>()) : std::nullopt;
}

} // namespace

// The object must be owned by a shared_ptr: its callbacks rely on weak_from_this and
// shared_from_this, which work only then.
std::shared_ptr<DatabaseConnection>
DatabaseConnection::create(SharedState& state, std::weak_ptr<OutgoingChannel> channel, Origin origin, Dispatch dispatch)
{
    return std::make_shared<DatabaseConnection>(state, std::move(channel), std::move(origin), std::move(dispatch));
}

// `channel` is copied into _channel before it is moved into the outbox. Members are initialised in
// the order the class declares them, so _channel must stay declared ahead of _outbox.
DatabaseConnection::DatabaseConnection(SharedState& state, std::weak_ptr<OutgoingChannel> channel, Origin origin,
                                       Dispatch dispatch)
    : _state(state), _engine(*state.services().engine), _channel(channel),
      _outbox(std::make_shared<OrderedOutbox>(std::move(channel), state.limits().maxOutgoingQueueBytes)),
      _origin(std::move(origin)), _id(state.nextConnectionId()), _dispatch(std::move(dispatch))
{
}

// The hello is queued before the bearer token is looked at. A refused token is passed over without
// a message, and the client can still send `auth`.
void DatabaseConnection::start()
{
    send({{"t", "c"},
          {"d",
           {{"t", "h"},
            {"d", {{"ts", _engine.serverTimeMs()}, {"v", "5"}, {"h", _origin.host}, {"s", newSessionId()}}}}}});
    if (!_origin.bearerToken.empty()) {
        auto identification = identify(_state.services(), _origin.bearerToken);
        if (identification.identity) {
            adoptIdentity(identification, _origin.bearerToken);
        }
    }
}

// With a limit of 100, the hundredth unfinished write pauses input, and so does a single waiting
// read. Both values are atomic because other threads may ask.
bool DatabaseConnection::acceptingInput() const
{
    return !_readWaiting.load() && _inFlight.load() < _state.limits().maxInFlightRequests;
}

// Lets a handler postpone itself. On true the handler must return at once; `read` later calls the
// same handler again from its start. That second pass finds _readReady set, clears it and gets
// false, so it goes on to the engine instead of waiting again.
bool DatabaseConnection::readLater(std::function<void()> read)
{
    std::weak_ptr<DatabaseConnection> weak = weak_from_this();
    auto resume = [weak, read = std::move(read)]() mutable {
        if (auto self = weak.lock()) {
            // The engine may resume the read from another thread, while _closed and _readReady
            // belong to the strand, so the rest goes through _dispatch.
            self->_dispatch([weak, read = std::move(read)] {
                auto self = weak.lock();
                if (!self) {
                    return;
                }
                // Cleared before the capacity callback below, which would otherwise still find
                // acceptingInput false.
                self->_readWaiting = false;
                if (!self->_closed) {
                    // Set right before `read`, so that only this read can use it up. The handler
                    // gets the same body again, passes the same path check and therefore reaches
                    // readLater, which clears the flag.
                    self->_readReady = true;
                    read();
                }
                // Runs even when the read was dropped because the connection closed: input was
                // paused for this read, and a write's completion may not come to wake it.
                if (self->_onCapacity) {
                    self->_onCapacity();
                }
            });
        }
    };
    if (_readReady) { // it waited already
        _readReady = false;
        return false;
    }
    // Input pauses first: the read runs before anything the client sent after it.
    _readWaiting = true;
    // The first argument tells the engine whether this connection still has unfinished writes.
    // When the engine declines to defer, the pause is undone and the caller reads right away.
    if (!_engine.deferRead(_inFlight.load() > 0, std::move(resume))) {
        _readWaiting = false;
        return false;
    }
    return true;
}

// Expects an envelope such as {"t":"d","d":{"r":7,"a":"q","b":{"p":"/x"}}}: layer, request number,
// action and body. A broken envelope ends the connection, since there may be no request number to
// answer; a fault inside the body is left to the handler, which replies with an error and keeps
// the connection.
void DatabaseConnection::onMessage(std::string text)
{
    if (_ending) {
        return; // a disabled account's connection is closing: nothing more is read or written
    }
    // Checked on the text: a parsed value nested this deep would overflow the stack when copied.
    if (jsonNestsDeeperThan(text)) {
        refuse("message nested too deeply");
        return;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
    // catches.
    json message = json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object() || !message.contains("d") || !message["d"].is_object()) {
        refuse("malformed message");
        return;
    }
    const json& d = message["d"];
    const std::string* layer = stringField(message, "t");
    // Control messages carry no request number, so they must branch off before "r" is required.
    if (layer && *layer == "c") {
        handleControl(d);
        return;
    }
    const std::string* action = stringField(d, "a");
    auto r = d.find("r");
    if (!layer || *layer != "d" || !action || r == d.end() || !r->is_number_integer()) {
        refuse("malformed request");
        return;
    }
    // A request without "b" is handled as if it had sent {}, so the handler can name the missing
    // field. An explicit null is not an object and is refused below.
    static const json emptyBody = json::object();
    auto body = d.find("b");
    if (body != d.end() && !body->is_object()) {
        refuse("malformed request body");
        return;
    }
    // Done before every request, so one that arrives after the token's expiry already runs as
    // anonymous, even if the identity watch has not called yet.
    revokeExpiredAuth();
    // A request whose handling throws gets an error reply; the connection and the server go on.
    try {
        handleRequest(*r, *action, body == d.end() ? emptyBody : *body);
    } catch (const std::exception& error) {
        log::error(std::string("database request failed: ") + error.what());
        reply(*r, server::Status{server::StatusCode::Internal, "internal error"});
    }
}

// A ping has no number to echo, so the answer is a bare control message of type "o".
void DatabaseConnection::handleControl(const json& body)
{
    const std::string* type = stringField(body, "t");
    if (type && *type == "p") {
        send({{"t", "c"}, {"d", {{"t", "o"}, {"d", json::object()}}}});
    }
    // Other control messages from a client carry nothing we act on.
}

// An unknown action gets an error reply and the connection stays open, so a client that uses one
// unsupported action keeps its listeners.
void DatabaseConnection::handleRequest(const json& r, const std::string& action, const json& body)
{
    if (action == "s") {
        reply(r, server::Status::success(), "");
    } else if (action == "auth" || action == "gauth") {
        authenticate(r, body);
    } else if (action == "unauth") {
        // An empty Identification holds no identity, which adoptIdentity turns into anonymous. The
        // cancels it causes are queued ahead of this reply.
        adoptIdentity(Identification{}, {});
        reply(r, server::Status::success());
    } else if (action == "p" || action == "m") {
        write(r, action, body);
    } else if (action == "q") {
        listen(r, body);
    } else if (action == "n") {
        unlisten(r, body);
    } else if (action == "g") {
        get(r, body);
    } else if (action == "o" || action == "om" || action == "oc") {
        onDisconnect(r, action, body);
    } else {
        reply(r, invalid("unknown action \"" + action + "\""));
    }
}

// The outcome replaces the current identity in both cases. Listens the new identity may not hold
// are cancelled before the reply is queued.
void DatabaseConnection::authenticate(const json& r, const json& body)
{
    const std::string* credential = stringField(body, "cred");
    auto identification = identify(_state.services(), credential ? *credential : std::string_view());
    if (!identification.identity) {
        // A refused token leaves the connection signed out, never with the previous identity.
        adoptIdentity(identification, {});
        // Built by hand because replyMessage derives "s" from a StatusCode, and this answer needs
        // the text "invalid_token".
        send({{"t", "d"}, {"d", {{"r", r}, {"b", {{"s", "invalid_token"}, {"d", identification.refusal}}}}}});
        return;
    }
    adoptIdentity(identification, credential ? *credential : std::string());
    json data = json::object();
    if (_identity.kind == tree::Identity::Kind::User) {
        // The client gets whole seconds, rounded down: 1700000000500 ms becomes 1700000000. A
        // token without expiry is reported as 0.
        data = {{"auth", _identity.authVariable()}, {"expires", _expiresAtMs ? *_expiresAtMs / 1000 : 0}};
    }
    reply(r, server::Status::success(), std::move(data));
}

// A token counts as expired from the very millisecond of its expiry. Adopting the empty identity
// also clears _expiresAtMs, so the notice goes out once per token.
void DatabaseConnection::revokeExpiredAuth()
{
    if (_expiresAtMs && _engine.serverTimeMs() >= *_expiresAtMs) {
        // The client refreshes its token and authenticates again. The SDK closes the socket on this
        // push, so the cancels that follow reach only clients that stay (and keep their listeners
        // for the reconnect).
        const json notice = {{"t", "d"},
                             {"d", {{"a", "ac"}, {"b", {{"s", "expired_token"}, {"d", "Auth token is expired."}}}}}};
        adoptIdentity(Identification{}, {}, &notice);
    }
}

// Touches no strand-only field itself, which is what lets other threads call it. If the connection
// is gone by the time the strand gets to it, nothing happens.
void DatabaseConnection::recheckIdentity()
{
    std::weak_ptr<DatabaseConnection> weak = weak_from_this();
    _dispatch([weak] {
        if (auto self = weak.lock()) {
            self->reviewIdentity();
        }
    });
}

// Runs the kept token through identify again. A token that still passes changes nothing; a refused
// one signs the connection out, and a disabled or unknown account also closes it.
void DatabaseConnection::reviewIdentity()
{
    if (_closed || _ending || _identity.kind != tree::Identity::Kind::User) {
        return;
    }
    revokeExpiredAuth();
    // The expiry check may just have signed the user out and sent its own notice; going on would
    // check an emptied token and send a second one.
    if (_identity.kind != tree::Identity::Kind::User) {
        return;
    }
    const auto identification = identify(_state.services(), _token);
    if (identification.identity) {
        if (_expiresAtMs && _state.services().identityWatch) {
            // Poked early (clocks differ): wait for the expiry again.
            _state.services().identityWatch->watch(_identity.uid, _expiresAtMs, weak_from_this());
        }
        return;
    }
    const bool disabled = identification.rejection == auth::TokenRejection::AccountDisabled
        || identification.rejection == auth::TokenRejection::UnknownAccount;
    log::info("database connection from " + _origin.remoteAddress + ": signed out, " + identification.refusal);
    const json notice = {{"t", "d"},
                         {"d", {{"a", "ac"}, {"b", {{"s", "invalid_token"}, {"d", identification.refusal}}}}}};
    adoptIdentity(Identification{}, {}, &notice);
    if (disabled) {
        // Set after the notice and the cancels are queued and before the close is requested, so
        // messages that still arrive meanwhile are ignored by onMessage.
        _ending = true;
        if (auto out = _channel.lock()) {
            out->close();
        }
    }
}

// The one place that replaces _identity, _token and _expiresAtMs, so the three keep describing the
// same sign-in. It opens an apply step of its own and must not be called from within another.
void DatabaseConnection::adoptIdentity(const Identification& identification, std::string token, const json* notice)
{
    // In one apply step: no write's push can reach a listener between the change and its cancel.
    _state.applyOrder().run([&](ApplyOrder::Step) {
        if (notice) {
            send(*notice);
        }
        // The new identity must be in place before cancelUnreadableListens, which checks each
        // listen against _identity.
        _identity = identification.identity.value_or(tree::Identity::anonymous());
        _expiresAtMs = identification.identity ? identification.expiresAtMs : std::nullopt;
        _token = std::move(token);
        cancelUnreadableListens();
    });
    // Only a signed-in user has a token that can expire or be revoked, so other identities are not
    // watched.
    if (_identity.kind == tree::Identity::Kind::User && _state.services().identityWatch) {
        _state.services().identityWatch->watch(_identity.uid, _expiresAtMs, weak_from_this());
    }
}

// Runs inside adoptIdentity's apply step and so calls the engine directly; a nested step would
// lock the same mutex twice.
void DatabaseConnection::cancelUnreadableListens()
{
    for (auto it = _listens.begin(); it != _listens.end();) {
        const auto& [key, listen] = *it;
        if (_engine.checkRead(_identity, key.first).ok()) {
            ++it;
            continue;
        }
        // The engine is given the normalized path from the key, while the cancel below repeats the
        // path as the client wrote it.
        _engine.unlisten(_id, key.first, key.second);
        json body = {{"p", listen.path}};
        if (!listen.query.is_null()) {
            body["q"] = json::array({listen.query}); // the SDK finds the listener by its query
        }
        send({{"t", "d"}, {"d", {{"a", "c"}, {"b", std::move(body)}}}});
        // Erased last, because `key` and `listen` refer into this entry.
        it = _listens.erase(it);
    }
}

// Must be called inside the step that applies the write. It counts the write and announces its
// acknowledgement before the engine receives the call, so the outbox already knows of it when that
// step's pushes arrive.
tree::WriteCallback DatabaseConnection::completion(const json& r, ApplyOrder::Step step)
{
    ++_inFlight;
    _outbox->expectAcknowledgement(step);
    std::weak_ptr<DatabaseConnection> weak = weak_from_this();
    // Storage may finish long after the client has left. The weak pointer lets the connection go,
    // and the result is then dropped.
    return [weak, r, step](tree::WriteResult result) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // A cluster node's sequencer reports inside the step that applied the write, after its pushes.
        const ApplyOrder::Step replyStep = result.inApplyStep ? self->_state.applyOrder().now() : step;
        self->_outbox->sendAcknowledgement(
            replyMessage(r, result.status, json::object()).dump(-1, ' ', false, json::error_handler_t::replace), step,
            replyStep);
        // fetch_sub returns the count before the decrement. With a limit of 100, going from 100 to
        // 99 wakes the input; going from 50 to 49 does not, as input was not paused by the count.
        if (self->_inFlight.fetch_sub(1) == self->_state.limits().maxInFlightRequests && self->_onCapacity) {
            self->_onCapacity();
        }
    };
}

// Replies here only when the request itself is malformed. Otherwise the single answer comes from
// the completion callback, so adding a reply after the engine call would answer the request twice.
// An explicit null in "d" counts as data; only a missing "d" is refused.
void DatabaseConnection::write(const json& r, const std::string& action, const json& body)
{
    const std::string* path = stringField(body, "p");
    auto data = body.find("d");
    if (!path || data == body.end()) {
        reply(r, invalid("a write needs \"p\" and \"d\""));
        return;
    }
    if (action == "m") {
        if (!data->is_object()) {
            reply(r, invalid("a merge needs an object"));
            return;
        }
        // Parsing, checks and serialising need no shared state: done here, outside the apply-order lock.
        auto prepared = _engine.prepareMerge(*path, *data);
        _state.applyOrder().run(
            [&](ApplyOrder::Step step) { _engine.merge(_id, _identity, std::move(prepared), completion(r, step)); });
        return;
    }
    // Stays empty without a string "h", which makes the set unconditional.
    std::optional<std::string> hash;
    if (const std::string* h = stringField(body, "h")) {
        hash = *h;
    }
    auto prepared = _engine.prepareSet(*path, *data);
    _state.applyOrder().run([&](ApplyOrder::Step step) {
        _engine.set(_id, _identity, std::move(prepared), std::move(hash), completion(r, step));
    });
}

// Registers the listener, remembers it for later identity changes, then replies. The initial data
// is queued during the engine call and so goes out before the reply.
void DatabaseConnection::listen(const json& r, const json& body)
{
    const std::string* path = stringField(body, "p");
    if (!path) {
        reply(r, invalid("a listen needs \"p\""));
        return;
    }
    // The copies of `r` and `body` are needed because the parsed message is gone by the time a
    // postponed listen runs.
    if (readLater([self = shared_from_this(), r, body] { self->listen(r, body); })) {
        return;
    }
    tree::ListenRequest request;
    request.path = *path;
    request.tag = tagOf(body);
    if (const std::string* h = stringField(body, "h")) {
        request.clientHash = *h;
    }
    if (auto q = body.find("q"); q != body.end() && !q->is_null()) {
        std::string error;
        request.query = tree::Query::fromWire(*q, &error);
        if (!request.query) {
            reply(r, invalid(error));
            return;
        }
    }
    // The sink holds the outbox weakly, so a listener still known to the engine does not keep a
    // closed connection's queue alive. `order` is captured by reference, so the shared state must
    // outlive the sink.
    std::weak_ptr<OrderedOutbox> outbox = _outbox;
    ApplyOrder& order = _state.applyOrder();
    server::Status status;
    const auto normalized = common::TreePath::parse(*path);
    order.run([&](ApplyOrder::Step) {
        status = _engine.listen(_id, _identity, request, [outbox, &order](const tree::ListenerEvent& event) {
            if (auto out = outbox.lock()) {
                // The sink runs inside the step that caused the event, so now() yields that step's
                // number rather than the one of this listen.
                out->send(pushMessage(event), order.now());
            }
        });
    });
    if (status.ok() && normalized) {
        json query = json();
        // The query is kept only for a tagged listen, since a cancel includes "q" just when the
        // stored query is not null.
        if (request.tag) {
            auto q = body.find("q");
            query = q != body.end() ? *q : json();
        }
        // A repeated listen with the same path and tag overwrites the entry, so a later cancel is
        // sent once.
        _listens[{normalized->toString(), request.tag}] = ActiveListen{*path, std::move(query)};
    }
    reply(r, status);
}

// The record is erased along with the engine's listener; a stale one would produce a cancel for
// something the client already gave up. The reply is ok even if no such listen was recorded.
void DatabaseConnection::unlisten(const json& r, const json& body)
{
    const std::string* path = stringField(body, "p");
    if (!path) {
        reply(r, invalid("an unlisten needs \"p\""));
        return;
    }
    _engine.unlisten(_id, *path, tagOf(body));
    if (const auto normalized = common::TreePath::parse(*path)) {
        _listens.erase({normalized->toString(), tagOf(body)});
    }
    reply(r, server::Status::success());
}

// Reads once and leaves nothing in _listens. Like a listen, it may be postponed and run again from
// the top with copies of its arguments.
void DatabaseConnection::get(const json& r, const json& body)
{
    const std::string* path = stringField(body, "p");
    if (!path) {
        reply(r, invalid("a get needs \"p\""));
        return;
    }
    if (readLater([self = shared_from_this(), r, body] { self->get(r, body); })) {
        return;
    }
    std::optional<tree::Query> query;
    if (auto q = body.find("q"); q != body.end() && !q->is_null()) {
        std::string error;
        query = tree::Query::fromWire(*q, &error);
        if (!query) {
            reply(r, invalid(error));
            return;
        }
    }
    auto result = _engine.get(_identity, *path, query);
    reply(r, result.status, result.status.ok() ? std::move(result.value) : json());
}

void DatabaseConnection::onDisconnect(const json& r, const std::string& action, const json& body)
{
    const std::string* path = stringField(body, "p");
    auto data = body.find("d");
    // Only a cancel may come without "d". The branches below rely on this check when they
    // dereference `data`.
    if (!path || (action != "oc" && data == body.end())) {
        reply(r, invalid("an onDisconnect operation needs \"p\" and \"d\""));
        return;
    }
    const std::size_t limit = _state.limits().maxOnDisconnectOperations;
    // With a limit of 3 and three held, a fourth is refused. Cancels are exempt, or a client at
    // the limit could not make room.
    if (action != "oc" && _onDisconnectPaths.size() >= limit) {
        // Each one is kept until the connection closes, and all of them run then.
        reply(r,
              {server::StatusCode::TooBig,
               "a connection may hold at most " + std::to_string(limit) + " onDisconnect operations"});
        return;
    }
    server::Status status;
    if (action == "o") {
        status = _engine.onDisconnectSet(_id, _identity, *path, *data);
    } else if (action == "om") {
        status = data->is_object() ? _engine.onDisconnectMerge(_id, _identity, *path, *data)
                                   : invalid("an onDisconnect merge needs an object");
    } else {
        status = _engine.onDisconnectCancel(_id, _identity, *path);
    }
    if (auto parsed = common::TreePath::parse(*path); status.ok() && parsed) {
        // The same bookkeeping as the engine's: a cancel drops the operations at the path and below.
        if (action == "oc") {
            std::erase_if(_onDisconnectPaths, [&](const common::TreePath& p) { return parsed->isAncestorOrSelf(p); });
        } else {
            // Two operations at the same path take two places in the count.
            _onDisconnectPaths.push_back(std::move(*parsed));
        }
    }
    reply(r, status);
}

void DatabaseConnection::reply(const json& r, const server::Status& status, json data)
{
    send(replyMessage(r, status, std::move(data)));
}

// Echoes `r` so the client can match the answer to its request. `data` is used only for Ok; the
// other codes put a text in its place, the wire status itself if the message is empty.
json DatabaseConnection::replyMessage(const json& r, const server::Status& status, json data)
{
    json body = {{"s", server::wireStatus(status.code)}};
    switch (status.code) {
    case server::StatusCode::Ok: body["d"] = std::move(data); break;
    // The client builds its error texts from these two exact phrases.
    case server::StatusCode::PermissionDenied: body["d"] = "Permission denied"; break;
    case server::StatusCode::DataStale: body["d"] = "Transaction hash does not match"; break;
    default: body["d"] = status.message.empty() ? std::string(server::wireStatus(status.code)) : status.message;
    }
    return {{"t", "d"}, {"d", {{"r", r}, {"b", std::move(body)}}}};
}

// Inside an apply step the message carries that step's number, otherwise the latest one. Bytes
// that are not UTF-8 are replaced, because a strict dump would throw on them.
void DatabaseConnection::send(const json& message)
{
    _outbox->send(message.dump(-1, ' ', false, json::error_handler_t::replace), _state.applyOrder().now());
}

// The reason is queued before the channel is asked to close, so it stands ahead of the close.
void DatabaseConnection::refuse(const std::string& why)
{
    log::warning("closing database connection from " + _origin.remoteAddress + ": " + why);
    send({{"t", "c"}, {"d", {{"t", "e"}, {"d", why}}}});
    if (auto out = _channel.lock()) {
        out->close();
    }
}

// Call it again while it returns true: 150 operations need at least three calls. Each call is an
// apply step of its own, so other connections' steps can run in between.
bool DatabaseConnection::onClosed(std::function<void()> written)
{
    // From here on a postponed read or an identity review that reaches the strand does nothing.
    _closed = true;
    // A batch at a time, so thousands of operations do not stall every other connection's writes.
    constexpr std::size_t kOperationsPerStep = 64;
    bool more = false;
    _state.applyOrder().run(
        [&](ApplyOrder::Step) { more = _engine.closeConnectionStep(_id, kOperationsPerStep, std::move(written)); });
    return more;
}

} // namespace quorrel::server::net
