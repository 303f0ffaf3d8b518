#pragma once
// A cluster node's change feed, on its own thread and PostgreSQL connection: woken by
// LISTEN/NOTIFY on the log (and every 100 ms, should a notification be lost), it reads the log
// after the node's applied entry and applies it strictly in log order, pushing each write to this
// node's listeners. Entries are visible only once their commit is on the synchronous standby, so
// nothing is pushed that a failover could undo. It also writes a snapshot now and then (one node
// at a time), so a starting node replays only the log after it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "server/storage/pg/PgTreeStore.h"

namespace quorrel::server::tree {

class EngineCore;

class ClusterFeed {
public:
    ClusterFeed(EngineCore& core, std::string conninfo, std::size_t snapshotAfterLogBytes);
    ~ClusterFeed();

private:
    void run();
    [[nodiscard]] bool step();

    EngineCore& _core;
    const std::string _conninfo;
    const std::size_t _snapshotAfterLogBytes;
    std::unique_ptr<storage::pg::PgTreeStore> _store;
    std::uint64_t _logBytesAtSnapshot = 0; // the core's applied log bytes at the last snapshot attempt
    bool _unreachable = false;
    std::atomic<bool> _stopping{false};
    std::thread _thread;
};

} // namespace quorrel::server::tree
