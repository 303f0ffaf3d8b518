#pragma once
// The debug log shared by the app, the server and the tools.
//
// Lines go to the installed sink (stderr by default). The stderr sink drops lines below the
// minimum level (info unless set), so a normal run writes no debug lines; a program sets it from
// its command line or configuration. Tests install a Capture, which receives every level, and
// assert on the exact texts. Never pass a password, a token, a message's plain content or the
// cipher key; lines at info or above never name record contents, pairings or addresses either.
// All functions are thread-safe.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel::log {

enum class Level { Debug, Info, Warning, Error };

[[nodiscard]] std::string_view levelName(Level level);
// "debug", "info", "warning" or "error" (any case); none for anything else.
[[nodiscard]] std::optional<Level> parseLevel(std::string_view name);

// The lowest level the stderr sink writes; info at start.
void setMinimumLevel(Level level);
[[nodiscard]] Level minimumLevel();
// Whether a line of this level reaches anyone (the stderr sink's level, or a live Capture): lets a
// caller skip building an expensive debug text nobody reads.
[[nodiscard]] bool enabled(Level level);

void write(Level level, std::string_view text);
inline void debug(std::string_view text) { write(Level::Debug, text); }
inline void info(std::string_view text) { write(Level::Info, text); }
inline void warning(std::string_view text) { write(Level::Warning, text); }
inline void error(std::string_view text) { write(Level::Error, text); }

using Sink = std::function<void(Level, std::string_view)>;

// Replaces the sink and returns the previous one; an empty sink restores the stderr sink.
Sink setSink(Sink sink);
// The stderr sink: "[level] text" for lines at or above the minimum level. The line is queued for
// a writer thread, so a caller never waits on stderr; while more than 4 MiB wait, lines are
// dropped and "[warning] N log lines dropped: ..." stands where they were.
void writeToStderr(Level level, std::string_view text);
// Waits until every line queued for stderr so far has been written (before a fatal exit, and in
// tests that read stderr). Exit itself writes what is queued.
void flush();

// Collects every line written while it lives (and still forwards them to the previous sink when
// `forward` is true). Captures nest: the newest one receives lines first. A thread that is
// writing a line while the capture ends never touches freed memory: the lines live on with the
// sink that thread still holds.
class Capture {
public:
    struct Line {
        Level level;
        std::string text;
    };

    explicit Capture(bool forward = false);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    [[nodiscard]] std::vector<Line> lines() const;
    // True when some line of that level (any level when omitted) equals `text` exactly.
    [[nodiscard]] bool has(std::string_view text) const;
    [[nodiscard]] bool has(Level level, std::string_view text) const;
    // True when some line contains `fragment`.
    [[nodiscard]] bool contains(std::string_view fragment) const;
    void clear();

    struct State; // shared with the installed sink

private:
    std::shared_ptr<State> _state;
};

} // namespace quorrel::log
