#pragma once
// Threads of their own taking jobs from a bounded queue, for work that must not hold up anything
// else (password hashes). A job is refused instead of run when the queue is full as it is
// submitted, when it has waited longer than `maxWait`, or when the queue is destroyed first; its
// `refused` runs then (on the submitting thread when the queue is full, else on a worker or the
// destroying thread).
//
// Thread-safety: submit() is thread-safe. The destructor waits for running jobs.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorrel::server::auth {

class WorkQueue {
public:
    WorkQueue(std::size_t threads, std::size_t capacity, std::chrono::milliseconds maxWait);
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // False (after running `refused`) when the queue is full.
    bool submit(std::function<void()> job, std::function<void()> refused);

private:
    struct Entry {
        std::function<void()> job;
        std::function<void()> refused;
        std::chrono::steady_clock::time_point queuedAt;
    };
    void work();

    const std::size_t _capacity;
    const std::chrono::milliseconds _maxWait;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Entry> _queue; // guarded by _mutex
    bool _stopping = false;   // guarded by _mutex
    std::vector<std::thread> _threads;
};

} // namespace quorrel::server::auth
