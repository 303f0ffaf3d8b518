#pragma once
// The debug log shared by the app, the server and the tools.
//
// Lines go to the installed sink (stderr by default). Tests install a LogCapture and assert on the
// exact texts. Never pass a password, a token, a message's plain content or the cipher key.
// All functions are thread-safe.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel::log {

enum class Level { Debug, Info, Warning, Error };

[[nodiscard]] std::string_view levelName(Level level);

void write(Level level, std::string_view text);
inline void debug(std::string_view text) { write(Level::Debug, text); }
inline void info(std::string_view text) { write(Level::Info, text); }
inline void warning(std::string_view text) { write(Level::Warning, text); }
inline void error(std::string_view text) { write(Level::Error, text); }

using Sink = std::function<void(Level, std::string_view)>;

// Replaces the sink and returns the previous one; an empty sink restores the stderr sink.
Sink setSink(Sink sink);

// Collects every line written while it lives (and still forwards them to the previous sink when
// `forward` is true). Captures nest: the newest one receives lines first.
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

private:
    mutable std::mutex _mutex;
    std::vector<Line> _lines;
    Sink _previous;
    bool _forward;
};

} // namespace quorrel::log
