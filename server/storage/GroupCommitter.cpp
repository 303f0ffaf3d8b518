/*
 * Puts a queue between the submitting threads and one thread that does the commits. submit()
 * queues an item under _mutex and wakes run(), which moves a batch out, commits it with the mutex
 * released, calls the callbacks and then updates the shared state. The first failed commit is kept
 * in _failure, which later batches and submissions get back without touching the store.
 */
#include "server/storage/GroupCommitter.h"

#include "common/Log.h"

#include <vector>

namespace quorrel::server::storage {

GroupCommitter::GroupCommitter(std::unique_ptr<TreeStore> store, std::size_t maxBatch)
    : _store(std::move(store)), _maxBatch(maxBatch), _logBytes(_store->logBytes()),
      _snapshotBytes(_store->snapshotBytes())
{
    // Started last, after the byte counts were read, because from here on the store is used by the
    // thread.
    _thread = std::thread([this] { run(); });
}

GroupCommitter::~GroupCommitter()
{
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
}

void GroupCommitter::submit(TreeStore::Item item, Done done)
{
    std::unique_lock lock(_mutex);
    // The callback runs on the submitting thread here, and after the unlock, so it may call back
    // into this object.
    if (!_failure.ok()) {
        const Status failure = _failure;
        lock.unlock();
        done(failure);
        return;
    }
    // Counts include queued items: logs of 100 and 50 bytes add 150, and a snapshot of 2000 then
    // resets the log count to 0.
    if (item.kind == TreeStore::Item::Kind::Log) {
        _logBytes += item.text.size();
    } else {
        _logBytes = 0;
        _snapshotBytes = item.text.size();
    }
    _queue.push_back({std::move(item), std::move(done)});
    lock.unlock();
    _wake.notify_one();
}

void GroupCommitter::flush()
{
    std::unique_lock lock(_mutex);
    // _busy covers a batch that has left the queue but isn't finished. It clears after the
    // callbacks, so a callback must not call flush().
    _idle.wait(lock, [&] { return _queue.empty() && !_busy; });
}

Status GroupCommitter::status() const
{
    std::lock_guard lock(_mutex);
    return _failure;
}

std::uint64_t GroupCommitter::pendingLogBytes() const
{
    std::lock_guard lock(_mutex);
    return _logBytes;
}

std::uint64_t GroupCommitter::snapshotBytes() const
{
    std::lock_guard lock(_mutex);
    return _snapshotBytes;
}

std::uint64_t GroupCommitter::commitCount() const
{
    std::lock_guard lock(_mutex);
    return _commits;
}

void GroupCommitter::run()
{
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [&] { return !_queue.empty() || _stopping; });
        // An empty queue here means stopping, so whatever was queued is handled before the thread
        // ends.
        if (_queue.empty()) {
            _idle.notify_all();
            return;
        }
        // Everything waiting goes into one transaction; the lock is released during the I/O so
        // writers keep submitting into the next batch.
        std::vector<Pending> batch;
        while (!_queue.empty() && (_maxBatch == 0 || batch.size() < _maxBatch)) {
            batch.push_back(std::move(_queue.front()));
            _queue.pop_front();
        }
        _busy = true;
        Status status = _failure;
        lock.unlock();

        if (status.ok()) {
            std::vector<TreeStore::Item> items;
            items.reserve(batch.size());
            for (auto& pending : batch)
                items.push_back(std::move(pending.item));
            status = _store->commit(items);
            if (!status.ok())
                log::error(status.message + "; refusing further writes");
        }
        for (auto& pending : batch)
            pending.done(status);
        batch.clear(); // what the callbacks held goes now, not under the lock

        lock.lock();
        if (status.ok())
            ++_commits;
        else if (_failure.ok())
            _failure = status;
        _busy = false;
        if (_queue.empty())
            _idle.notify_all();
    }
}

} // namespace quorrel::server::storage
