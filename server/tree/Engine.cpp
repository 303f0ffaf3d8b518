/*
 * Opens the engine and then forwards its calls to EngineCore. Opening settles the clock and the
 * rules, picks the storage, loads the whole tree into memory and builds the core around both; a
 * failure on the way returns a status and no engine. Writes arrive either as path and value or as
 * a request prepared earlier, whose check result travels with it until the core receives both.
 */
#include "server/tree/Engine.h"

#include "common/Log.h"
#include "server/tree/EngineCore.h"

#include <chrono>

namespace quorrel::server::tree {

namespace {

// This is wall-clock time, so it can step backwards when the machine's clock is set; nothing here
// makes it monotonic.
std::int64_t systemNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Rules given directly win over a file, and the defaults apply only when neither is set. The first
// test is for presence, not content, so an empty rule text is still parsed. On nullopt the caller
// takes the reason from `error`.
std::optional<rules::RuleSet> loadRules(const EngineOptions& options, std::string& error)
{
    if (options.rules)
        return rules::RuleSet::parse(*options.rules, error);
    if (!options.rulesFile.empty())
        return rules::RuleSet::load(options.rulesFile, error);
    return rules::RuleSet::defaults();
}

} // namespace

Engine::Opened Engine::openCluster(EngineOptions options, rules::RuleSet rules)
{
    auto opened = storage::pg::PgTreeStore::open(options.cluster.url, "storage.url");
    if (!opened.status.ok())
        return {nullptr, opened.status};
    nlohmann::json root;
    std::int64_t lastSeq = 0;
    if (Status status = opened.store->load(root, lastSeq); !status.ok())
        return {nullptr, status};
    log::info("cluster node " + options.cluster.nodeId + ": the shared tree loaded up to log entry "
              + std::to_string(lastSeq));
    // lastSeq tells the core where the loaded tree stands in the log: with a tree loaded up to
    // entry 500, reading has to go on at 501. A lower number would apply entries twice, a higher
    // one would skip some. The log message above comes first because options is given away here.
    auto core = std::make_unique<EngineCore>(std::move(options), std::move(rules), std::move(opened.store),
                                             std::move(root), lastSeq);
    return {std::unique_ptr<Engine>(new Engine(std::move(core))), Status::success()};
}

Engine::Opened Engine::open(EngineOptions options)
{
    // Filled in before options is moved into either branch, so both kinds of engine get a callable
    // clock, while one supplied by the caller is kept.
    if (!options.clock)
        options.clock = systemNowMs;
    std::string error;
    // Rules come before storage, so a rule that does not parse ends the call before a database is
    // opened or created.
    auto rules = loadRules(options, error);
    if (!rules)
        return {nullptr, {StatusCode::InvalidData, "invalid rules: " + error}};

    if (options.engine == StorageEngine::Postgresql)
        return openCluster(std::move(options), std::move(*rules));

    auto opened = storage::TreeStore::open(options.databaseFile, options.durability);
    if (!opened.status.ok())
        return {nullptr, opened.status};
    nlohmann::json root;
    if (Status status = opened.store->load(root); !status.ok())
        return {nullptr, status};
    log::info("tree database " + options.databaseFile.string() + " opened");
    if (options.durability == storage::Durability::Os)
        log::info("durability \"os\": writes are acknowledged once the operating system has them; a crash of the "
                  "machine may lose the last ones");

    // Built in its own statement before options is given away, since it needs maxWritesPerCommit.
    // It takes over the store, and the core is handed only the committer.
    auto committer = std::make_unique<storage::GroupCommitter>(std::move(opened.store), options.maxWritesPerCommit);
    auto core =
        std::make_unique<EngineCore>(std::move(options), std::move(*rules), std::move(committer), std::move(root));
    // Plain new is needed because the constructor is private and std::make_unique could not call
    // it.
    return {std::unique_ptr<Engine>(new Engine(std::move(core))), Status::success()};
}

// Defaulted here and not in the header, where PreparedWrite is only declared: the unique_ptr needs
// the complete type to delete it.
PreparedRequest::PreparedRequest() = default;
PreparedRequest::~PreparedRequest() = default;
PreparedRequest::PreparedRequest(PreparedRequest&&) noexcept = default;
PreparedRequest& PreparedRequest::operator=(PreparedRequest&&) noexcept = default;

Engine::Engine(std::unique_ptr<EngineCore> core) : _core(std::move(core)) {}

// The flush runs in the body, while the core is still whole; the member that owns it is destroyed
// only afterwards.
Engine::~Engine() { _core->flush(); }

ReadResult Engine::get(const Identity& who, std::string_view path, const std::optional<Query>& query) const
{
    // The last argument chooses the shallow form: false here, true in getShallow, which passes no
    // query.
    return _core->get(who, path, query, false);
}

Status Engine::checkRead(const Identity& who, std::string_view path) const { return _core->checkRead(who, path); }

ReadResult Engine::getShallow(const Identity& who, std::string_view path) const
{
    return _core->get(who, path, std::nullopt, true);
}

void Engine::set(ConnectionId connection, const Identity& who, std::string_view path, nlohmann::json value,
                 std::optional<std::string> expectedHash, WriteCallback done)
{
    _core->set(connection, who, path, std::move(value), std::move(expectedHash), std::move(done));
}

void Engine::merge(ConnectionId connection, const Identity& who, std::string_view path, nlohmann::json children,
                   WriteCallback done)
{
    _core->merge(connection, who, path, std::move(children), std::move(done));
}

PreparedRequest Engine::prepareSet(std::string_view path, nlohmann::json value) const
{
    PreparedRequest request;
    request._write = std::make_unique<PreparedWrite>();
    // A refusal is stored, not reported, because there is no callback yet; set or merge later
    // passes the status to the core. The request keeps its _write even then, so it is not taken
    // for a moved-from one. The flag is false for a set and true for a merge.
    request._status = _core->start(path, std::move(value), false, *request._write);
    return request;
}

PreparedRequest Engine::prepareMerge(std::string_view path, nlohmann::json children) const
{
    PreparedRequest request;
    request._write = std::make_unique<PreparedWrite>();
    request._status = _core->start(path, std::move(children), true, *request._write);
    return request;
}

void Engine::set(ConnectionId connection, const Identity& who, PreparedRequest request,
                 std::optional<std::string> expectedHash, WriteCallback done)
{
    // Must precede the dereference below, as moving a request leaves its _write null. This refusal
    // never reaches the core, so the callback runs here on the calling thread, and only if one was
    // given.
    if (!request._write) { // moved from, or never prepared
        if (done)
            done({{StatusCode::InvalidData, "the request was not prepared"}, nullptr});
        return;
    }
    _core->set(connection, who, std::move(*request._write), request._status, std::move(expectedHash), std::move(done));
}

void Engine::merge(ConnectionId connection, const Identity& who, PreparedRequest request, WriteCallback done)
{
    if (!request._write) { // moved from, or never prepared
        if (done)
            done({{StatusCode::InvalidData, "the request was not prepared"}, nullptr});
        return;
    }
    _core->merge(connection, who, std::move(*request._write), request._status, std::move(done));
}

Status Engine::listen(ConnectionId connection, const Identity& who, const ListenRequest& request, ListenerSink sink)
{
    return _core->listen(connection, who, request, std::move(sink));
}

void Engine::unlisten(ConnectionId connection, std::string_view path, std::optional<std::int64_t> tag)
{
    _core->unlisten(connection, path, tag);
}

Status Engine::onDisconnectSet(ConnectionId connection, const Identity& who, std::string_view path,
                               nlohmann::json value)
{
    // Set and merge share one core method, told apart by the last flag: false for a set, true for
    // a merge.
    return _core->onDisconnect(connection, who, path, std::move(value), false);
}

Status Engine::onDisconnectMerge(ConnectionId connection, const Identity& who, std::string_view path,
                                 nlohmann::json children)
{
    return _core->onDisconnect(connection, who, path, std::move(children), true);
}

// The identity is not passed on, so what is cancelled depends on the connection and the path
// alone.
Status Engine::onDisconnectCancel(ConnectionId connection, const Identity&, std::string_view path)
{
    return _core->onDisconnectCancel(connection, path);
}

void Engine::connectionClosed(ConnectionId connection) { _core->connectionClosed(connection); }

// With 25 operations and maxOps 10, at least three calls are needed before this returns false.
// Each call takes its own `written`, so the caller supplies one per step.
bool Engine::closeConnectionStep(ConnectionId connection, std::size_t maxOps, std::function<void()> written)
{
    return _core->closeConnectionStep(connection, maxOps, std::move(written));
}

void Engine::flush() { _core->flush(); }

// On true the caller must not run the read itself. The callable is taken by value and moved on, so
// a caller that may have to run it after false should keep its own copy.
bool Engine::deferRead(bool connectionHasWrites, std::function<void()> read)
{
    return _core->deferRead(connectionHasWrites, std::move(read));
}

void Engine::setApplyStep(ApplyStep step) { _core->setApplyStep(std::move(step)); }

// Asks the core and not systemNowMs, because the options may have brought a different clock.
std::int64_t Engine::serverTimeMs() const { return _core->now(); }

Status Engine::storageStatus() const { return _core->storageStatus(); }

EngineCounters Engine::counters() const { return _core->counters(); }

} // namespace quorrel::server::tree
