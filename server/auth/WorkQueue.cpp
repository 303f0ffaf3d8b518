/*
 * Workers and submitters share one deque and a stop flag under a single mutex. Whoever takes an
 * entry off the deque runs one of its two callbacks with the mutex released, so a callback may
 * itself submit. Once the flag is set, workers exit without draining and the destructor refuses
 * what is left.
 */
#include "server/auth/WorkQueue.h"

#include "common/Log.h"

#include <algorithm>

namespace quorrel::server::auth {

namespace {

void runGuarded(const std::function<void()>& call)
{
    // A job that throws must not end its worker (and with it the process).
    try {
        call();
    } catch (const std::exception& error) {
        log::error(std::string("Sign-in service job failed: ") + error.what());
    }
}

} // namespace

WorkQueue::WorkQueue(std::size_t threads, std::size_t capacity, std::chrono::milliseconds maxWait)
    : _capacity(std::max<std::size_t>(capacity, 1)), _maxWait(maxWait)
{
    // At least one thread and one slot, even when zero is asked for.
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i)
        _threads.emplace_back([this] { work(); });
}

WorkQueue::~WorkQueue()
{
    std::deque<Entry> left;
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        left.swap(_queue);
    }
    _wake.notify_all();
    for (auto& thread : _threads)
        thread.join();
    for (auto& entry : left)
        runGuarded(entry.refused);
}

bool WorkQueue::submit(std::function<void()> job, std::function<void()> refused)
{
    {
        std::lock_guard lock(_mutex);
        if (!_stopping && _queue.size() < _capacity) {
            _queue.push_back({std::move(job), std::move(refused), std::chrono::steady_clock::now()});
            _wake.notify_one();
            return true;
        }
    }
    // `refused` is moved from only on acceptance, so it is still intact here.
    runGuarded(refused);
    return false;
}

void WorkQueue::work()
{
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            if (_stopping)
                return;
            entry = std::move(_queue.front());
            _queue.pop_front();
        }
        // Lateness is judged at pickup; waiting exactly `_maxWait` still runs the job.
        const bool late = std::chrono::steady_clock::now() - entry.queuedAt > _maxWait;
        runGuarded(late ? entry.refused : entry.job);
    }
}

} // namespace quorrel::server::auth
