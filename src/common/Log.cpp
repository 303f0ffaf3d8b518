#include "Log.h"

#include <cstdio>

namespace quorrel::log {
namespace {

std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

void writeToStderr(Level level, std::string_view text)
{
    std::fprintf(stderr, "[%.*s] %.*s\n", int(levelName(level).size()), levelName(level).data(),
                 int(text.size()), text.data());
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

void write(Level level, std::string_view text)
{
    Sink sink;
    {
        std::lock_guard lock(sinkMutex());
        sink = currentSink();
    }
    // Called outside the lock so a sink may log or swap sinks itself.
    sink(level, text);
}

Sink setSink(Sink sink)
{
    std::lock_guard lock(sinkMutex());
    Sink previous = std::move(currentSink());
    currentSink() = sink ? std::move(sink) : Sink(writeToStderr);
    return previous;
}

Capture::Capture(bool forward) : _forward(forward)
{
    _previous = setSink([this](Level level, std::string_view text) {
        {
            std::lock_guard lock(_mutex);
            _lines.push_back({level, std::string(text)});
        }
        if (_forward && _previous)
            _previous(level, text);
    });
}

Capture::~Capture() { setSink(std::move(_previous)); }

std::vector<Capture::Line> Capture::lines() const
{
    std::lock_guard lock(_mutex);
    return _lines;
}

bool Capture::has(std::string_view text) const
{
    std::lock_guard lock(_mutex);
    for (const auto& line : _lines)
        if (line.text == text)
            return true;
    return false;
}

bool Capture::has(Level level, std::string_view text) const
{
    std::lock_guard lock(_mutex);
    for (const auto& line : _lines)
        if (line.level == level && line.text == text)
            return true;
    return false;
}

bool Capture::contains(std::string_view fragment) const
{
    std::lock_guard lock(_mutex);
    for (const auto& line : _lines)
        if (line.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

void Capture::clear()
{
    std::lock_guard lock(_mutex);
    _lines.clear();
}

} // namespace quorrel::log
