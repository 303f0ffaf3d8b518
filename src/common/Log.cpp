#include "Log.h"

#include <pthread.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <thread>

namespace quorrel::log {

// The mutex guards the lines; previous and forward are settled before the capture's sink is
// installed, so that sink reads them without it.
struct Capture::State {
    std::mutex mutex;
    std::vector<Line> lines;
    Sink previous;
    bool forward = false;
};

namespace {

std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::atomic<int>& minimum()
{
    static std::atomic<int> level{static_cast<int>(Level::Info)};
    return level;
}

std::atomic<int>& liveCaptures()
{
    static std::atomic<int> count{0};
    return count;
}

Sink& currentSink()
{
    static Sink sink = writeToStderr;
    return sink;
}

// Lines for stderr wait here for a thread of their own, so a slow reader of stderr (a full pipe,
// a terminal scrolled back) never holds up the thread that logs. When the queue is full a line is
// dropped and counted; the count takes the dropped lines' place in the output.
class StderrWriter {
public:
    static StderrWriter& instance()
    {
        // Never destroyed: lines logged by other objects' destructors at exit still have a writer.
        static auto* writer = [] {
            auto* created = new StderrWriter;
            std::atexit([] { instance().stop(); });
            return created;
        }();
        return *writer;
    }

    void push(std::string line)
    {
        std::unique_lock lock(_mutex);
        if (_stopping) {
            // Exit has begun: the line is written at once.
            std::fwrite(line.data(), 1, line.size(), stderr);
            return;
        }
        if (_queuedBytes + line.size() > kMaxQueuedBytes) {
            if (_queue.empty() || !_queue.back().dropped)
                _queue.push_back({{}, 0});
            ++_queue.back().dropped;
            return;
        }
        _queuedBytes += line.size();
        _queue.push_back({std::move(line), 0});
        if (!_thread.joinable())
            startThread();
        _wake.notify_one();
    }

    void flush()
    {
        std::unique_lock lock(_mutex);
        _idle.wait(lock, [this] { return _queue.empty() && !_writing; });
    }

private:
    struct Entry {
        std::string line;        // "[level] text\n"
        std::size_t dropped = 0; // or, when not zero, the number of lines dropped here
    };
    static constexpr std::size_t kMaxQueuedBytes = 4 * 1024 * 1024;

    // The writer takes no signals: a program that waits for its stop signals on one thread
    // (sigwait) may block them only after its first line is logged.
    void startThread()
    {
        sigset_t all;
        sigset_t before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        _thread = std::thread([this] { run(); });
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }

    void run()
    {
        std::unique_lock lock(_mutex);
        while (!_stopping || !_queue.empty()) {
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            writeQueued(lock);
        }
    }

    // Writes what is queued, with the lock released while writing.
    void writeQueued(std::unique_lock<std::mutex>& lock)
    {
        while (!_queue.empty()) {
            std::deque<Entry> batch;
            batch.swap(_queue);
            _queuedBytes = 0;
            _writing = true;
            lock.unlock();
            for (const Entry& entry : batch) {
                if (entry.dropped == 0)
                    std::fwrite(entry.line.data(), 1, entry.line.size(), stderr);
                else
                    std::fprintf(stderr, "[warning] %zu log lines dropped: stderr was not read fast enough\n",
                                 entry.dropped);
            }
            std::fflush(stderr);
            lock.lock();
            _writing = false;
        }
        _idle.notify_all();
    }

    void stop()
    {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_one();
        if (_thread.joinable())
            _thread.join();
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<Entry> _queue;
    std::size_t _queuedBytes = 0;
    bool _writing = false;
    bool _stopping = false;
    std::thread _thread;
};

} // namespace

std::string_view levelName(Level level)
{
    switch (level) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Error: return "error";
    }
    return "?";
}

std::optional<Level> parseLevel(std::string_view name)
{
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (Level level : {Level::Debug, Level::Info, Level::Warning, Level::Error})
        if (levelName(level) == lower)
            return level;
    return std::nullopt;
}

void setMinimumLevel(Level level) { minimum().store(static_cast<int>(level)); }

Level minimumLevel() { return static_cast<Level>(minimum().load()); }

// A live capture opens every level, so callers that test this first still produce the debug lines
// it should record.
bool enabled(Level level) { return static_cast<int>(level) >= minimum().load() || liveCaptures().load() > 0; }

void writeToStderr(Level level, std::string_view text)
{
    if (static_cast<int>(level) < minimum().load())
        return;
    std::string line;
    line.reserve(levelName(level).size() + text.size() + 4);
    line.append("[").append(levelName(level)).append("] ").append(text).append("\n");
    StderrWriter::instance().push(std::move(line));
}

void flush() { StderrWriter::instance().flush(); }

void write(Level level, std::string_view text)
{
    Sink sink;
    {
        std::lock_guard lock(sinkMutex());
        sink = currentSink();
    }
    // Called outside the lock so a sink may log or swap sinks itself. The copy keeps whatever the
    // sink refers to alive until the line is written.
    sink(level, text);
}

Sink setSink(Sink sink)
{
    std::lock_guard lock(sinkMutex());
    Sink previous = std::move(currentSink());
    // An empty sink selects stderr, so write can call the current sink without a test.
    currentSink() = sink ? std::move(sink) : Sink(writeToStderr);
    return previous;
}

Capture::Capture(bool forward) : _state(std::make_shared<State>())
{
    _state->forward = forward;
    // Raised before the sink goes in and lowered after it comes out, so enabled stays true for as
    // long as lines can be recorded.
    ++liveCaptures();
    // The sink owns the state with the capture, so a line written while the capture ends lands
    // in state that is still there.
    std::lock_guard lock(sinkMutex());
    _state->previous = std::move(currentSink());
    currentSink() = [state = _state](Level level, std::string_view text) {
        {
            std::lock_guard lines(state->mutex);
            state->lines.push_back({level, std::string(text)});
        }
        // Forwarded after the lines lock is released, since the previous sink may read this
        // capture, which takes the same mutex.
        if (state->forward && state->previous)
            state->previous(level, text);
    };
}

Capture::~Capture()
{
    {
        std::lock_guard lock(sinkMutex());
        // Copied rather than moved, because a write still running in another thread may be reading
        // previous.
        currentSink() = _state->previous ? _state->previous : Sink(writeToStderr);
    }
    --liveCaptures();
}

std::vector<Capture::Line> Capture::lines() const
{
    std::lock_guard lock(_state->mutex);
    return _state->lines;
}

bool Capture::has(std::string_view text) const
{
    std::lock_guard lock(_state->mutex);
    for (const auto& line : _state->lines)
        if (line.text == text)
            return true;
    return false;
}

bool Capture::has(Level level, std::string_view text) const
{
    std::lock_guard lock(_state->mutex);
    for (const auto& line : _state->lines)
        if (line.level == level && line.text == text)
            return true;
    return false;
}

bool Capture::contains(std::string_view fragment) const
{
    // Matches any part of a line, where has needs the whole text; an empty fragment matches once
    // any line exists.
    std::lock_guard lock(_state->mutex);
    for (const auto& line : _state->lines)
        if (line.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

void Capture::clear()
{
    std::lock_guard lock(_state->mutex);
    _state->lines.clear();
}

} // namespace quorrel::log
