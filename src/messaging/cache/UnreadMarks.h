#pragma once
// Which messages of each chat this device has shown, kept in "unread.json" beside the message
// cache, so a chat row can say how many arrived since the chat was last open here, also after a
// restart. A chat never opened on this device counts every message it lists.
//
// The file is read when the marks are made (it is small: message ids only) and rewritten whole by
// a thread of the marks' own after each change, atomically (temporary file, fsync, rename); changes
// made while a write runs are coalesced into the next one. A file that cannot be read or parsed is
// moved aside ("unread.json.corrupt-…") and logged, and the marks start empty; when it cannot even
// be moved the marks stay in memory only, so it is never overwritten. Destroying the marks writes
// what is pending first. The log names chat ids and counts, never contents.
//
// Threads: call from one thread (the main loop); the writer's thread is internal.

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorrel::cache {
class BackgroundWriter;
}

class UnreadMarks {
public:
    static constexpr const char* kFileName = "unread.json";

    explicit UnreadMarks(const std::filesystem::path& dataFolder);
    ~UnreadMarks();
    UnreadMarks(const UnreadMarks&) = delete;
    UnreadMarks& operator=(const UnreadMarks&) = delete;

    // How many of `listed` (a chat's message ids) this device has not shown.
    [[nodiscard]] int Unread(const std::string& idChat, const std::vector<std::string>& listed) const;
    // Marks these messages of the chat shown (on opening it: all it lists; then each one shown).
    void MarkShown(const std::string& idChat, const std::vector<std::string>& idMessages);
    // Waits until every change so far is written (or its write failed); true when the file holds them.
    bool Flush();

private:
    std::unordered_map<std::string, std::unordered_set<std::string>> _shown;
    bool _persist = true;

    std::unique_ptr<quorrel::cache::BackgroundWriter> _writer;
};
