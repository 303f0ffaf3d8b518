/*
 * Turns queued writes and read barriers into batches on one thread: run swaps the queue out,
 * process repeats attempt until the batch is empty, and attempt locks the head, evaluates,
 * appends, commits and applies. Callers meet the thread only at the queue and the flags under
 * _mutex, apart from the socket shutdown at destruction. Accepted writes that could not be
 * committed go back to the front of the batch, so a retry keeps their order.
 */
#include "server/tree/ClusterSequencer.h"

#include "common/Log.h"
#include "server/tree/EngineCore.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace quorrel::server::tree {

namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(200);
// How long stopping waits for the batch in flight.
constexpr auto kStopWait = std::chrono::seconds(10);

// Batch ids must not repeat across restarts of a node: a lookup would find an old batch.
std::string runToken()
{
    std::random_device random;
    // Two 32-bit draws fill 64 bits, printed as exactly 16 hex digits, so 17 chars hold the text
    // and its terminator.
    const std::uint64_t bits = (static_cast<std::uint64_t>(random()) << 32) ^ random();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

// releaseReads depends on this being false: its std::get<ReadBarrier> would throw on a write.
bool holdsWrite(const std::deque<SequencerItem>& batch)
{
    return std::any_of(batch.begin(), batch.end(),
                       [](const SequencerItem& item) { return std::holds_alternative<SequencedWrite>(item); });
}

} // namespace

ClusterSequencer::ClusterSequencer(EngineCore& core, std::unique_ptr<storage::pg::PgTreeStore> store,
                                   const ClusterOptions& options)
    : _core(core), _store(std::move(store)), _batchPrefix(options.nodeId + ":" + runToken() + ":")
{
    // Started in the body, once the mutex, the condition variables and the other members the
    // thread uses have been constructed.
    _thread = std::thread([this] { run(); });
}

ClusterSequencer::~ClusterSequencer()
{
    std::unique_lock lock(_mutex);
    // Set under the mutex, so the thread cannot test its wait condition, miss the change and then
    // sleep through the notification.
    _stopping = true;
    _wake.notify_all();
    // A COMMIT waiting for a standby that is gone never returns: its socket is shut, as a killed
    // node's would be. Never cancelled (a cancelled wait commits unreplicated); the batch may
    // still commit, unacknowledged, and its clients send it again.
    if (!_idle.wait_for(lock, kStopWait, [&] { return !_busy; })) {
        log::warning("stopping while PostgreSQL has not confirmed a commit: its writes stay unacknowledged");
        _store->shutdownSocket();
    }
    lock.unlock();
    _thread.join();
}

void ClusterSequencer::enqueue(SequencerItem item)
{
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(std::move(item));
    }
    _wake.notify_one();
}

void ClusterSequencer::enqueue(std::vector<SequencerItem> items)
{
    {
        std::lock_guard lock(_mutex);
        for (auto& item : items)
            _queue.push_back(std::move(item));
    }
    _wake.notify_one();
}

void ClusterSequencer::flush()
{
    std::unique_lock lock(_mutex);
    // Not while the engine cannot be reached, nor for ever on a commit that waits for a standby.
    _idle.wait_for(lock, kStopWait, [&] { return (_queue.empty() && !_busy) || _unreachable; });
}

void ClusterSequencer::run()
{
    for (;;) {
        std::deque<SequencerItem> batch;
        {
            std::unique_lock lock(_mutex);
            // Stopping alone does not end the loop. The thread leaves only when the queue is
            // empty, so items queued before the stop still get one attempt.
            _wake.wait(lock, [&] { return _stopping || !_queue.empty(); });
            if (_queue.empty())
                break;
            // The swap and _busy change under one lock; otherwise flush could see an empty queue
            // and an idle thread while these items were still unsequenced.
            batch.swap(_queue);
            _busy = true;
        }
        process(batch);
        {
            std::lock_guard lock(_mutex);
            _busy = false;
        }
        _idle.notify_all();
    }
}

void ClusterSequencer::process(std::deque<SequencerItem>& batch)
{
    while (!batch.empty()) {
        // True may still leave items in the batch; the loop then goes on with them without a
        // pause. Only false leads to the stop check and the retry delay.
        const bool done = attempt(batch);
        reachable(done);
        if (done)
            continue;
        bool stopping = false;
        {
            std::unique_lock lock(_mutex);
            stopping = _stopping;
        }
        if (stopping) {
            // Nothing of this was acknowledged; the clients send it again to another node.
            for (auto& item : batch)
                if (auto* write = std::get_if<SequencedWrite>(&item))
                    write->done(
                        {{StatusCode::StorageFailure, "the server stopped before the write was stored"}, nullptr});
            return;
        }
        pause();
    }
}

void ClusterSequencer::pause()
{
    std::unique_lock lock(_mutex);
    // Waits on _wake instead of sleeping, so the destructor can cut the 200 ms short. A newly
    // queued item also wakes it, but the predicate sends it back to waiting.
    _wake.wait_for(lock, kRetryPause, [&] { return _stopping; });
}

void ClusterSequencer::reachable(bool ok)
{
    // Only a change of state passes: during a long outage the first failure logs and the later
    // ones return here. This read needs no lock because the sequencer thread is the flag's only
    // writer.
    if (ok == !_unreachable)
        return;
    if (!ok)
        log::warning("PostgreSQL cannot take writes (" + _store->lastError() + "): writes wait until it answers");
    else
        log::info("PostgreSQL takes writes again");
    {
        std::lock_guard lock(_mutex);
        _unreachable = !ok;
    }
    // Wakes flush, which stops waiting as soon as _unreachable is set.
    _idle.notify_all();
}

bool ClusterSequencer::releaseReads(std::deque<SequencerItem>& batch)
{
    const bool fresh = std::any_of(batch.begin(), batch.end(),
                                   [](const SequencerItem& item) { return std::get<ReadBarrier>(item).fresh; });
    if (fresh) {
        // One read of the log serves every read waiting now.
        std::vector<storage::pg::LogRow> rows;
        // On failure no barrier has been released and the batch is untouched, so the next attempt
        // can start over.
        if (!_store->fetchAfter(_core.appliedSeq(), rows))
            return false;
        _core.applyLog(rows);
    }
    for (auto& item : batch)
        std::get<ReadBarrier>(item).release();
    batch.clear();
    return true;
}

void ClusterSequencer::requeue(std::deque<SequencerItem>& batch, std::vector<SequencedWrite>& accepted)
{
    // Runs backwards because each item goes to the front: with A, B accepted and C left in the
    // batch, B goes in first, then A, giving A, B, C.
    for (auto it = accepted.rbegin(); it != accepted.rend(); ++it) {
        // Where an earlier form of the write was kept, it is put back, so the next attempt
        // evaluates that form and not the result of the failed one.
        if (it->unresolved) {
            it->write = std::move(*it->unresolved);
            it->unresolved.reset();
        }
        batch.emplace_front(std::move(*it));
    }
    accepted.clear();
}

std::optional<bool> ClusterSequencer::resolve(const std::string& batchId)
{
    log::warning("the connection to PostgreSQL went during COMMIT of batch " + batchId
                 + "; looking it up before anything is acknowledged");
    for (;;) {
        {
            std::unique_lock lock(_mutex);
            if (_stopping) // the lookup would wait for the same standby
                return std::nullopt;
        }
        std::int64_t head = 0;
        std::int64_t nowMs = 0;
        if (auto found = _store->batchCommitted(batchId, head, nowMs)) {
            // The lookup leaves its transaction open with the head locked. Rolling back frees the
            // head for other nodes and lets the next attempt begin its own transaction.
            _store->rollback();
            log::info("batch " + batchId + (*found ? " was committed" : " was not committed; it is sequenced again"));
            return found;
        }
        // Reported from inside the lookup loop because process cannot do so until this returns,
        // and flush would otherwise wait out its full limit.
        reachable(false);
        pause();
    }
}

bool ClusterSequencer::attempt(std::deque<SequencerItem>& batch)
{
    if (!_store->ensureConnected())
        return false;
    if (!holdsWrite(batch))
        return releaseReads(batch);

    std::int64_t head = 0;
    std::int64_t nowMs = 0;
    std::vector<storage::pg::LogRow> rows;
    // Both calls run in the transaction that lockHead opened, so no other node can append between
    // this read and the batch's own append.
    if (!_store->lockHead(head, nowMs) || !_store->fetchAfter(_core.appliedSeq(), rows)) {
        _store->rollback();
        return false;
    }
    _core.noteClock(nowMs);
    auto evaluation = _core.evaluate(rows, head, batch, nowMs);
    if (!evaluation.caughtUp) { // a damaged log entry (logged): writes wait for the operator
        _store->rollback();
        return false;
    }
    // With no accepted write there is nothing to commit. The rollback comes first, so the head is
    // not kept locked while the barriers' callbacks run.
    if (evaluation.accepted.empty()) {
        _store->rollback();
        for (auto& barrier : evaluation.barriers)
            barrier.release();
        return true;
    }

    std::vector<storage::pg::LogRow> entries;
    entries.reserve(evaluation.accepted.size());
    // With head 41 and three accepted writes the entries become 42, 43 and 44. A rollback leaves
    // the stored head at 41, so the numbers are handed out again and the log has no gap.
    std::int64_t seq = head;
    for (const auto& item : evaluation.accepted)
        entries.push_back({++seq, item.write.path.toString(), item.write.isMerge, item.write.log});
    // Each try gets a new id, so a lookup after an unknown outcome cannot mistake an earlier try
    // for this one.
    const std::string batchId = _batchPrefix + std::to_string(++_batchCounter);
    const auto sendAgain = [&] {
        // The hold must end on failure, since another node may now store its own entries under
        // these numbers and the feed has to apply them. Barriers go back before the writes, which
        // then land in front of them, so a read still waits for the writes accepted with it.
        _core.releaseHold();
        for (auto& barrier : evaluation.barriers)
            batch.emplace_front(std::move(barrier));
        requeue(batch, evaluation.accepted);
    };
    // The feed must not apply these entries before their own writers are told, in order.
    _core.holdFrom(head + 1);
    if (!_store->append(entries, batchId)) {
        _store->rollback();
        sendAgain();
        return false;
    }
    switch (_store->commit()) {
    case storage::pg::PgTreeStore::CommitOutcome::Committed: break;
    case storage::pg::PgTreeStore::CommitOutcome::Failed:
        _store->rollback();
        sendAgain();
        return false;
    case storage::pg::PgTreeStore::CommitOutcome::Unknown: {
        const auto found = resolve(batchId);
        // False means the engine answered and the batch is absent, so true is returned and process
        // retries without a pause. Nullopt means the sequencer is stopping, and returning false
        // leads process to its stop check.
        if (!found || !*found) {
            sendAgain();
            return found.has_value();
        }
        break;
    }
    }
    // Reached only when the batch is known to be in the log. The barriers follow the apply, so
    // their reads see these writes.
    _core.applyOwn(evaluation.accepted, head + 1);
    for (auto& barrier : evaluation.barriers)
        barrier.release();
    return true;
}

} // namespace quorrel::server::tree
