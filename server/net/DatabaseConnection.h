#pragma once
// The database protocol of one WebSocket client: the hello, control pings, and every data action
// (`s`, `auth`/`gauth`/`unauth`, `p` with optional compare-and-set hash, `m`, `q`, `n`, `g`,
// `o`/`om`/`oc`), applied to the tree engine in arrival order, with replies and pushes queued on
// the connection's OutgoingChannel.
//
// Ordering comes from the engine: listener pushes (the writer's own included) are queued before a
// write's completion, the initial data of a listen before `listen` returns, and the fresh value
// before a `datastale` completion, so queueing replies after them keeps the protocol's order. The
// OrderedOutbox keeps pushes of later writes behind the acknowledgement of an earlier one.
//
// Threads: `start`, `onMessage` and `onClosed` run on the connection's strand. Engine sinks and
// write completions run on other threads and only queue messages. `acceptingInput` and
// `recheckIdentity` are thread-safe.
//
// Identity: whenever it changes or ends (`auth` as someone else, a refused `auth`, `unauth`, the
// token's expiry, its account's sessions revoked), every listener is checked against the rules
// for the new identity and those it may no longer hold are cancelled (`c`), in one step that no
// write's push can come between; later requests run as the new identity. A disabled account's
// connection is told (`ac`) and closed.

#include "common/TreePath.h"
#include "server/net/Identification.h"
#include "server/net/IdentityWatch.h"
#include "server/net/OrderedOutbox.h"
#include "server/net/OutgoingChannel.h"
#include "server/net/SharedState.h"
#include "server/tree/Engine.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorrel::server::net {

class DatabaseConnection : public std::enable_shared_from_this<DatabaseConnection>, public IdentityHolder {
public:
    // Runs a call on the connection's strand, later.
    using Dispatch = std::function<void(std::function<void()>)>;

    struct Origin {
        std::string remoteAddress;
        std::string host;        // the upgrade request's Host header, echoed in the hello
        std::string bearerToken; // from `Authorization: Bearer`, when the client sent one
    };

    static std::shared_ptr<DatabaseConnection> create(SharedState& state, std::weak_ptr<OutgoingChannel> channel,
                                                      Origin origin, Dispatch dispatch);

    // Sends the hello (and takes the bearer token, when valid, as the first authentication).
    void start();
    void onMessage(std::string text);
    // Drops the listeners and runs the onDisconnect operations, a batch per call: true while some
    // are left. `written` runs once the batch is durable (from the storage thread, or before this
    // returns when it wrote nothing).
    [[nodiscard]] bool onClosed(std::function<void()> written);

    // False while the connection has as many writes in flight as it may.
    [[nodiscard]] bool acceptingInput() const;
    // Called (from any thread) when input may resume after `acceptingInput` was false.
    void setCapacityCallback(std::function<void()> callback) { _onCapacity = std::move(callback); }

    // From the identity watch: the token may have expired or been revoked.
    void recheckIdentity() override;

    DatabaseConnection(SharedState& state, std::weak_ptr<OutgoingChannel> channel, Origin origin, Dispatch dispatch);

private:
    void handleControl(const nlohmann::json& body);
    void handleRequest(const nlohmann::json& r, const std::string& action, const nlohmann::json& body);
    void authenticate(const nlohmann::json& r, const nlohmann::json& body);
    void write(const nlohmann::json& r, const std::string& action, const nlohmann::json& body);
    void listen(const nlohmann::json& r, const nlohmann::json& body);
    void unlisten(const nlohmann::json& r, const nlohmann::json& body);
    void get(const nlohmann::json& r, const nlohmann::json& body);
    void onDisconnect(const nlohmann::json& r, const std::string& action, const nlohmann::json& body);
    void revokeExpiredAuth();
    void reviewIdentity();
    // Takes `identification`'s identity (anonymous when refused) with its token; `notice` (an
    // `ac` push) goes first. Cancels the listeners the new identity may not hold.
    void adoptIdentity(const Identification& identification, std::string token, const nlohmann::json* notice = nullptr);
    void cancelUnreadableListens();
    void reply(const nlohmann::json& r, const server::Status& status, nlohmann::json data = nlohmann::json::object());
    static nlohmann::json replyMessage(const nlohmann::json& r, const server::Status& status, nlohmann::json data);
    void send(const nlohmann::json& message);
    void refuse(const std::string& why);
    tree::WriteCallback completion(const nlohmann::json& r, ApplyOrder::Step step);
    // On a cluster node a read waits for the connection's own writes (and, with fresh reads, for
    // the shared head): true when `read` will run later on the strand, with input paused until then.
    bool readLater(std::function<void()> read);

    SharedState& _state;
    SharedState::LiveObject _live{_state};
    tree::Engine& _engine;
    std::weak_ptr<OutgoingChannel> _channel;
    std::shared_ptr<OrderedOutbox> _outbox;
    Origin _origin;
    tree::ConnectionId _id;
    Dispatch _dispatch;
    tree::Identity _identity;                         // strand only
    std::string _token;                               // strand only: the credential of `_identity`
    std::optional<std::int64_t> _expiresAtMs;         // strand only
    std::vector<common::TreePath> _onDisconnectPaths; // strand only: registered, for the cap
    // The active listens, by normalized path and tag, with the path and query as the client sent
    // them (a cancel names them so). Strand only.
    struct ActiveListen {
        std::string path;
        nlohmann::json query; // null for an untagged listen
    };
    std::map<std::pair<std::string, std::optional<std::int64_t>>, ActiveListen> _listens;
    bool _closed = false;    // strand only
    bool _ending = false;    // strand only: closing for a disabled account
    bool _readReady = false; // strand only: the read now running has waited for the writes
    std::atomic<std::size_t> _inFlight{0};
    std::atomic<bool> _readWaiting{false};
    std::function<void()> _onCapacity;
};

} // namespace quorrel::server::net
