/*
 * Hands each log line to one process-wide sink, stderr unless replaced, and lets a Capture record
 * lines by putting its own sink in that place. The minimum level is applied by enabled and
 * writeToStderr but not by write, so other sinks also receive lines below it. Each Capture keeps
 * the sink it displaced and puts it back at its end, so nested captures must end in reverse order
 * of creation.
 */
#include "Log.h"

#include <atomic>
#include <cctype>
#include <cstdio>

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
    // Tested again because a live capture makes enabled true: with the minimum at Info, a
    // forwarded debug line is recorded but not printed.
    if (static_cast<int>(level) < minimum().load())
        return;
    std::fprintf(stderr, "[%.*s] %.*s\n", int(levelName(level).size()), levelName(level).data(), int(text.size()),
                 text.data());
}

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
