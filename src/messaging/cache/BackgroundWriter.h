#pragma once
// The small state files kept beside the message cache ("unread.json", "reminders.json"): read
// once when their owner is made, rewritten whole by a thread of their own after each change.
//
// BackgroundWriter writes the newest text handed to it, atomically (temporary file, fsync,
// rename); an older text still waiting is replaced, never written, so a burst of changes costs
// one write. Call hand() and flush() from one thread; the writing thread is internal, and the
// destructor writes what is pending first.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace quorrel::cache {

class BackgroundWriter {
public:
    // `what` names the file's content in log lines ("Unread marks").
    BackgroundWriter(std::filesystem::path file, std::string what);
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    void hand(std::string text);
    // Waits until every text handed so far is written (or its write failed); true when it was.
    bool flush();

private:
    void run();

    std::filesystem::path _file;
    std::string _what;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::optional<std::string> _pending;
    std::uint64_t _handed = 0;
    std::uint64_t _written = 0;
    bool _lastOk = true;
    bool _stopping = false;
    std::thread _thread; // last: it starts once the rest is made
};

// Reads `file`, when there is one, and hands its text to `parse`. A file that cannot be read or
// that `parse` refuses is moved aside ("<name>.corrupt-…") and logged under `what`, and the owner
// starts empty. Returns false only when such a file could not even be moved aside: its owner must
// then keep its state in memory only, so the file is never overwritten.
[[nodiscard]] bool LoadOrSetAside(const std::filesystem::path& file, const std::string& what,
                                  const std::function<bool(const std::string& text)>& parse);

} // namespace quorrel::cache
