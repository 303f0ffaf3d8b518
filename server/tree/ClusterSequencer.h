#pragma once
// A cluster node's write path, on one thread in place of the SQLite group committer. It takes
// everything queued and sequences it as one batch in one PostgreSQL transaction:
//   BEGIN; lock the head row; read the log after the node's applied entry (complete up to the
//   head under that lock); evaluate the batch against that tree (EngineCore::evaluate); append
//   the accepted writes as head+1...; move the head; NOTIFY; COMMIT.
// COMMIT returns once the synchronous standby has the batch; only then are the writes applied,
// pushed and acknowledged. When the connection goes during COMMIT the outcome is unknown: the
// batch is looked up by its id under a fresh head lock (which a commit still waiting for the
// standby holds) before anything is acknowledged or sent again. A waiting commit is never
// cancelled. While the engine cannot be reached, writes wait (nothing is refused or lost).
// Thread-safe: enqueue from any thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/storage/pg/PgTreeStore.h"
#include "server/tree/EngineOptions.h"
#include "server/tree/SequencedWrite.h"

namespace quorrel::server::tree {

class EngineCore;

class ClusterSequencer {
public:
    ClusterSequencer(EngineCore& core, std::unique_ptr<storage::pg::PgTreeStore> store, const ClusterOptions& options);
    // Finishes what is queued while the engine answers; a commit still waiting after 10 s loses its
    // connection (its writes stay unacknowledged, as on a killed node).
    ~ClusterSequencer();

    void enqueue(SequencerItem item);
    // Items taken together (one batch, unless it is full).
    void enqueue(std::vector<SequencerItem> items);
    // Blocks until everything queued so far has been sequenced, the engine cannot be reached, or
    // 10 s have passed (a commit waiting for a standby that is down).
    void flush();

private:
    void run();
    // Sequences `batch` until all of it is done (or the sequencer stops).
    void process(std::deque<SequencerItem>& batch);
    // One attempt at the front of `batch`; false when the engine could not be reached.
    bool attempt(std::deque<SequencerItem>& batch);
    bool releaseReads(std::deque<SequencerItem>& batch);
    // After COMMIT failed with the connection: whether the batch is in the log (waits for the engine).
    std::optional<bool> resolve(const std::string& batchId);
    void requeue(std::deque<SequencerItem>& batch, std::vector<SequencedWrite>& accepted);
    void pause();
    void reachable(bool ok);

    EngineCore& _core;
    std::unique_ptr<storage::pg::PgTreeStore> _store;
    const std::string _batchPrefix; // node id and a token of this run
    std::uint64_t _batchCounter = 0;
    std::mutex _mutex;
    bool _unreachable = false; // written by the thread under _mutex

    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<SequencerItem> _queue;
    bool _busy = false;
    bool _stopping = false;
    std::thread _thread;
};

} // namespace quorrel::server::tree
