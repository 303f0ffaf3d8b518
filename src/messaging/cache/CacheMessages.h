#pragma once
// The device's lasting copy of every message it has received, kept in "messages.json" in the app's
// data folder and rewritten whole after additions. Contents stay enciphered.
//
// The file is read by a thread of the cache's own, which then writes it: creating the cache never
// waits for the disk. Lookups and additions answer from memory; only one made before the file is
// read waits for it, so a caller on the main loop waits for WhenLoaded first. A received message
// never waits for the disk: additions that arrive while a write is under way are coalesced into the
// next write, which holds every message added so far. Each write replaces the file atomically
// (temporary file, fsync, rename), so a crash never leaves it torn, and the file always holds the
// messages in the order they were added. A write streams the records into the file one by one, so
// memory holds each message once, never a second copy of the whole file. Destroying the cache
// writes what is still pending first. The log names ids and byte counts, never contents.
//
// A file that exists but cannot be read or parsed is renamed aside ("messages.json.corrupt-…"),
// logged, and the cache starts empty; when it cannot even be moved aside the cache stays in memory
// only, so the file is never overwritten. A failed save is logged, the in-memory cache keeps
// working, and the next addition (or the final write) tries again.
//
// Threads: call from one thread (the main loop); the cache's thread is internal.

#include "records/MessagesList.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CacheMessages {
public:
    // Starts reading "messages.json" from `dataFolder` (which need not exist yet).
    explicit CacheMessages(const std::filesystem::path& dataFolder);
    // Writes what is pending, then stops the writer.
    ~CacheMessages();
    CacheMessages(const CacheMessages&) = delete;
    CacheMessages& operator=(const CacheMessages&) = delete;

    // Whether the file has been read (or found missing or unreadable); never waits.
    [[nodiscard]] bool IsLoaded() const;
    // Calls `ready` once the file has been read: on the cache's thread, or at once on the caller's
    // when it already is. One caller; a later call replaces an earlier one not yet called.
    void WhenLoaded(std::function<void()> ready);

    // The cached message with this id, or null. The record is shared and never changed by the cache.
    [[nodiscard]] std::shared_ptr<const Message> GetMessage(const std::string& idMessage) const;
    [[nodiscard]] bool HasMessage(const std::string& idMessage) const;
    // Adds the message and hands the save to the writer; logs "ADD MESSAGE:<id> is already in
    // cache" and does nothing when the id is cached.
    void AddMessage(Message message);
    // Waits until every message added so far has been written (or its write has failed); true
    // when the file holds them all. For tests, tools and an orderly stop; never needed for lookups.
    bool Flush();

    // The cached messages in the order they were added.
    [[nodiscard]] const std::vector<std::shared_ptr<const Message>>& Messages() const;
    // Full path of the cache file.
    [[nodiscard]] const std::filesystem::path& FilePath() const { return _ANDROID_PATH; }

private:
    // Waits for the file's records and takes them in, the first time.
    void TakeLoaded() const;

    // Filled from the file when first needed, hence mutable.
    mutable std::unordered_map<std::string, std::shared_ptr<const Message>> _cacheMessages;
    // The file's order; shares its records with the map so each message is held once.
    mutable std::vector<std::shared_ptr<const Message>> _listMessages;
    std::filesystem::path _ANDROID_PATH;
    mutable bool _persist = true; // false when an unreadable file could not be moved aside

    class Worker;
    std::unique_ptr<Worker> _worker;
};
