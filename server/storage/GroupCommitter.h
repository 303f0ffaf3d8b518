#pragma once
// The storage thread: takes log entries and snapshots in the order they are submitted and makes
// them durable in batches, one transaction (one fsync) for everything waiting, so many concurrent
// writers share each fsync. Submitting never waits for I/O.
//
// After a failed commit the failure is sticky: that batch and every later submission complete
// with the same storage error, so no write is reported durable after the log may have a gap.
// Thread-safe. Completion callbacks run on the storage thread, in submission order.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "server/storage/TreeStore.h"

namespace quorrel::server::storage {

class GroupCommitter {
public:
    using Done = std::function<void(const Status&)>;

    // `maxBatch` 0: no limit; 1 commits every entry alone (one fsync per write, for comparison).
    explicit GroupCommitter(std::unique_ptr<TreeStore> store, std::size_t maxBatch = 0);
    ~GroupCommitter(); // commits what is queued, then stops the thread

    void submit(TreeStore::Item item, Done done);
    // Blocks until everything submitted so far has been committed or has failed.
    void flush();

    [[nodiscard]] Status status() const;
    // Bytes in the log since the last snapshot, including queued entries.
    [[nodiscard]] std::uint64_t pendingLogBytes() const;
    [[nodiscard]] std::uint64_t snapshotBytes() const;
    // Transactions committed so far (each one fsync), for benchmarks and tests.
    [[nodiscard]] std::uint64_t commitCount() const;

private:
    struct Pending {
        TreeStore::Item item;
        Done done;
    };

    void run();

    std::unique_ptr<TreeStore> _store;
    const std::size_t _maxBatch;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<Pending> _queue;
    bool _busy = false;
    bool _stopping = false;
    Status _failure;
    std::uint64_t _logBytes = 0;
    std::uint64_t _snapshotBytes = 0;
    std::uint64_t _commits = 0;
    std::thread _thread;
};

} // namespace quorrel::server::storage
