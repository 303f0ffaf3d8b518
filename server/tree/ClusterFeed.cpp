/*
 * Keeps this node's tree in step with the shared log: each step connects and subscribes if needed,
 * fetches entries past the core's applied sequence number, hands them to the core, then waits. The
 * store is created, used and dropped on the feed thread alone, and the atomic stop flag is how the
 * destructor ends the loop. A failed step drops the store, so the next one connects and subscribes
 * anew.
 */
#include "server/tree/ClusterFeed.h"

#include "common/Log.h"
#include "server/tree/EngineCore.h"

namespace quorrel::server::tree {

namespace {

constexpr int kPollMs = 100;
constexpr int kFetchLimit = 1000;

} // namespace

ClusterFeed::ClusterFeed(EngineCore& core, std::string conninfo, std::size_t snapshotAfterLogBytes)
    : _core(core), _conninfo(std::move(conninfo)), _snapshotAfterLogBytes(snapshotAfterLogBytes)
{
    _thread = std::thread([this] { run(); });
}

ClusterFeed::~ClusterFeed()
{
    _stopping = true;
    _thread.join();
}

void ClusterFeed::run()
{
    while (!_stopping) {
        const bool ok = step();
        if (!ok && !_unreachable)
            log::warning("the change feed lost PostgreSQL ("
                         + (_store ? _store->lastError() : std::string("no connection"))
                         + "): other nodes' writes arrive once it answers");
        else if (ok && _unreachable)
            log::info("the change feed reaches PostgreSQL again");
        _unreachable = !ok;
        if (!ok) {
            _store.reset();
            // Five pauses of 100 ms give a half-second retry delay, yet a stop request is noticed
            // after the current pause.
            for (int i = 0; i < 5 && !_stopping; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        }
    }
}

bool ClusterFeed::step()
{
    if (!_store) {
        std::string error;
        _store = storage::pg::PgTreeStore::connect(_conninfo, error);
        if (!_store || !_store->listen())
            return false;
    }
    // Subscribed before reading, so no commit falls between the read and the wait.
    std::vector<storage::pg::LogRow> rows;
    if (!_store->fetchAfter(_core.appliedSeq(), rows, kFetchLimit))
        return false;
    _core.applyLog(rows);
    // Counted where entries are applied: the node's own writes never pass through the feed.
    if (const std::uint64_t applied = _core.appliedLogBytes(); applied - _logBytesAtSnapshot > _snapshotAfterLogBytes) {
        // Moved forward before the attempt, so a failed snapshot is tried again only after another
        // full threshold of applied bytes, not on the next pass.
        _logBytesAtSnapshot = applied;
        if (!_store->writeSnapshot([this] { return _core.snapshot(); }))
            log::warning("tree snapshot not written: " + _store->lastError());
    }
    // A full page of 1000 rows means more may be waiting, so the next step fetches at once; 999 or
    // fewer means the feed has caught up and may wait.
    if (rows.size() < static_cast<std::size_t>(kFetchLimit))
        _store->waitForNotification(kPollMs);
    return true;
}

} // namespace quorrel::server::tree
