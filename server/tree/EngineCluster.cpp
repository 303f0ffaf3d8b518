// EngineCore's side of a cluster node: evaluating a batch against the shared log's head, and
// applying the log (others' writes, then the node's own once committed) in log order.
#include "server/tree/ClusterFeed.h"
#include "server/tree/ClusterSequencer.h"
#include "server/tree/EngineCore.h"

#include "common/Log.h"
#include "common/ProtocolHash.h"

#include <cstdlib>

namespace quorrel::server::tree {

namespace {

// Most writes in one batch: bounds the sequencing transaction's statement and the head lock's hold.
constexpr std::size_t kMaxBatchWrites = 1000;
// A node whose clock is this far off the primary's says so (timestamps come from the primary).
constexpr std::int64_t kClockWarningMs = 2000;

// What puts the tree back after a tentative write at `path`: the first node on the way that the
// write replaces (a missing one, a leaf that becomes an object, or the node at the path itself).
struct Undo {
    // The path may be shorter than the written one. A null `before` stands for a node that was
    // missing, so putting it back removes all that the write created there.
    common::TreePath path;
    nlohmann::json before;
};

// Must run before the write, since it copies what the tree holds now. With /a = 5 and a write at
// /a/b/c, depth 1 finds a leaf and gives {/a, 5}; with /a an object that has no b, depth 2 gives
// {/a/b, null}.
Undo undoFor(const Tree& tree, const common::TreePath& path)
{
    const auto& keys = path.keys();
    for (std::size_t depth = 1; depth <= keys.size(); ++depth) {
        common::TreePath prefix(
            std::vector<std::string>(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(depth)));
        const nlohmann::json* node = tree.find(prefix);
        if (!node)
            return {std::move(prefix), nullptr};
        if (depth == keys.size() || !node->is_object())
            return {std::move(prefix), *node};
    }
    // Reached only for a path without keys, because the last depth always returns: a write at the
    // root saves the whole tree.
    return {path, tree.root()};
}

} // namespace

void EngineCore::setApplyStep(ApplyStep step)
{
    std::lock_guard lock(_stepMutex);
    _applyStep = std::move(step);
}

// The steps passed in here capture their caller's locals by reference and the callers use the
// results straight away, so an installed ApplyStep has to run the step before it returns. It is
// copied out and called without _stepMutex, so a long step does not block setApplyStep.
void EngineCore::runStep(const std::function<void()>& step)
{
    ApplyStep applyStep;
    {
        std::lock_guard lock(_stepMutex);
        applyStep = _applyStep;
    }
    if (applyStep)
        applyStep(step);
    else
        step();
}

void EngineCore::enqueue(SequencedWrite write) { _sequencer->enqueue(std::move(write)); }

// False means the read was neither run nor queued and the caller must do it now. True means it
// waits in the sequencer's queue behind the writes already there.
bool EngineCore::deferRead(bool connectionHasWrites, std::function<void()> read)
{
    if (!_sequencer || (!connectionHasWrites && !_options.cluster.freshReads))
        return false;
    _sequencer->enqueue(ReadBarrier{std::move(read), _options.cluster.freshReads});
    return true;
}

// The caller holds _mutex and has checked that the row is the one right after _applied. _applied
// moves only once the row is in the tree, so after a failure it still names the last good entry.
bool EngineCore::applyLogRow(const storage::pg::LogRow& row)
{
    if (_logDamaged)
        return false;
    PreparedWrite write;
    if (Status status = writeFromLog(row.path, row.merge, row.entry, write); !status.ok()) {
        log::error("shared log entry " + std::to_string(row.seq) + " is damaged (" + status.message
                   + "): this node stops applying the log; repair the entry and restart it");
        _logDamaged = true;
        return false;
    }
    applyWrite(write);
    _applied = row.seq;
    _appliedLogBytes += row.entry.size();
    return true;
}

void EngineCore::applyLog(const std::vector<storage::pg::LogRow>& rows)
{
    if (rows.empty())
        return;
    runStep([&] {
        std::lock_guard lock(_mutex);
        for (const auto& row : rows) {
            // Rows from _holdFrom on are left to applyOwn, or to a later call once the hold is
            // released; 0 means no hold.
            if (_holdFrom != 0 && row.seq >= _holdFrom)
                break;
            if (row.seq <= _applied)
                continue;
            // With _applied at 7, rows 6 and 7 were skipped above and 8 is applied, but a row 9
            // coming next instead means 8 is gone. Applying 9 anyway would leave this tree
            // different from the other nodes' trees.
            if (row.seq != _applied + 1) {
                if (!_logDamaged)
                    log::error("the shared log has no entry " + std::to_string(_applied + 1)
                               + " (this node fell behind a snapshot): restart the node to load the snapshot");
                _logDamaged = true;
                break;
            }
            if (!applyLogRow(row))
                break;
        }
    });
}

// Takes decided items off the front of the queue and leaves the rest for the next call. If the
// rows do not bring this node to `head`, the queue is untouched and caughtUp is false.
EngineCore::Evaluation EngineCore::evaluate(const std::vector<storage::pg::LogRow>& rows, std::int64_t head,
                                            std::deque<SequencerItem>& queue, std::int64_t nowMs)
{
    Evaluation result;
    runStep([&] {
        std::lock_guard lock(_mutex);
        // Rows that are already applied fail the test and are passed over. After a gap no later
        // row matches either, so _applied stays short of `head`.
        for (const auto& row : rows)
            if (row.seq == _applied + 1 && !applyLogRow(row))
                break;
        result.caughtUp = _applied == head;
        if (!result.caughtUp)
            return;
        // Accepted writes go into the tree for the rest of the batch to see, and come out again:
        // nothing is pushed or read before the batch is committed.
        std::vector<Undo> undo;
        while (!queue.empty() && result.accepted.size() < kMaxBatchWrites) {
            if (auto* barrier = std::get_if<ReadBarrier>(&queue.front())) {
                result.barriers.push_back(std::move(*barrier));
                queue.pop_front();
                continue;
            }
            auto& item = std::get<SequencedWrite>(queue.front());
            // finishWrite changes the write in place, using the tentative tree and this batch's
            // time. The copy lets a postponed item be finished afresh.
            if (!item.write.finished && !item.unresolved)
                item.unresolved = item.write;
            Status status = finishWrite(item.write, {_tree, _options.limits, nowMs});
            // As in EngineCore::set: a reader's stale compare-and-set is datastale before the rules.
            const bool staleFirst = item.expectedHash && canRead(item.who, item.write.path);
            if (status.ok() && !item.rulesChecked && !staleFirst)
                status = checkWriteRules(item.who, item.write, nowMs);
            bool stale = false;
            if (status.ok() && item.expectedHash) {
                const nlohmann::json* node = _tree.find(item.write.path);
                stale = common::protocolHash(node ? *node : nlohmann::json()) != *item.expectedHash;
            }
            if (status.ok() && !stale && !item.rulesChecked && staleFirst)
                status = checkWriteRules(item.who, item.write, nowMs);
            if (!status.ok() || stale) {
                // The refusal may rest on an accepted write that could still fail to commit. If
                // the first write turns /n from 0 into 1 and the second expects the hash of 0, the
                // second is stale only if the first commits. With nothing accepted yet, the tree
                // holds only committed data and the refusal is final.
                if (!result.accepted.empty()) {
                    if (item.unresolved) {
                        item.write = std::move(*item.unresolved);
                        item.unresolved.reset();
                    }
                    break; // decided in the next batch, against committed data only
                }
                WriteResult refusal =
                    stale ? staleResult(item.connection, item.who, item.write.path) : WriteResult{status, nullptr};
                refusal.inApplyStep = true;
                // The callback is moved out because pop_front destroys the item. It runs inside
                // the step with _mutex held, which inApplyStep tells it.
                auto done = std::move(item.done);
                queue.pop_front();
                done(std::move(refusal));
                continue;
            }
            for (const auto& [path, value] : item.write.entries) {
                undo.push_back(undoFor(_tree, path));
                _tree.write(path, value);
            }
            result.accepted.push_back(std::move(item));
            queue.pop_front();
        }
        // Newest first, so that the oldest saved value lands last. If /n goes from 0 to 1 to 2,
        // the list holds 0 and 1, and going backwards writes 1 and then 0.
        for (auto it = undo.rbegin(); it != undo.rend(); ++it)
            _tree.write(it->path, std::move(it->before));
    });
    return result;
}

void EngineCore::holdFrom(std::int64_t seq)
{
    std::lock_guard lock(_mutex);
    _holdFrom = seq;
}

void EngineCore::releaseHold()
{
    std::lock_guard lock(_mutex);
    _holdFrom = 0;
}

// The accepted writes own consecutive log entries from firstSeq, in this order: three items from
// 11 are entries 11, 12 and 13.
void EngineCore::applyOwn(std::vector<SequencedWrite>& accepted, std::int64_t firstSeq)
{
    runStep([&] {
        std::lock_guard lock(_mutex);
        std::int64_t seq = firstSeq;
        for (auto& item : accepted) {
            // An entry that does not follow _applied, such as one the log has already brought in,
            // is not applied again. Its write is committed all the same, so it is still answered
            // with success.
            if (seq == _applied + 1) {
                applyWrite(item.write);
                _applied = seq;
                _appliedLogBytes += item.write.log.size();
            }
            ++seq;
            item.done({Status::success(), std::move(item.write.written), true});
        }
        // Cleared under the same lock as the last own entry, so applyLog can go on from there.
        _holdFrom = 0;
    });
}

std::int64_t EngineCore::appliedSeq() const
{
    std::lock_guard lock(_mutex);
    return _applied;
}

std::uint64_t EngineCore::appliedLogBytes() const
{
    std::lock_guard lock(_mutex);
    return _appliedLogBytes;
}

std::pair<std::int64_t, std::string> EngineCore::snapshot() const
{
    // One lock covers both values, so the sequence number is exactly the last entry contained in
    // the dumped tree.
    std::lock_guard lock(_mutex);
    return {_applied, _tree.root().dump()};
}

void EngineCore::noteClock(std::int64_t primaryNowMs)
{
    const std::int64_t offset = primaryNowMs - _options.clock();
    const std::int64_t previous = _clockOffsetMs.exchange(offset);
    const bool off = std::llabs(offset) > kClockWarningMs;
    // Logs only when the limit is crossed: offsets of 500, 2500, 3000 and 100 ms give one warning
    // at 2500 and one all-clear at 100.
    if (off != (std::llabs(previous) > kClockWarningMs)) {
        if (off)
            log::warning("this node's clock is " + std::to_string(std::llabs(offset)) + " ms "
                         + (offset > 0 ? "behind" : "ahead of")
                         + " the PostgreSQL primary's; timestamps and rules use the primary's clock");
        else
            log::info("this node's clock agrees with the PostgreSQL primary's again");
    }
}

} // namespace quorrel::server::tree
