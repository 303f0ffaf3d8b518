#pragma once
// The device's lasting copy of every message it has received, kept in "messages.json" in the app's
// data folder and rewritten whole after every addition. Contents stay enciphered.
//
// The file is replaced atomically (temporary file, fsync, rename), so a crash never leaves it torn.
// A file that exists but cannot be read or parsed is renamed aside ("messages.json.corrupt-…"),
// logged, and the cache starts empty; when it cannot even be moved aside the cache stays in memory
// only, so the file is never overwritten. A failed save is logged and the in-memory cache keeps working.
//
// Not synchronised: use one instance from one thread (the main loop).

#include "records/MessagesList.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CacheMessages {
public:
    // Loads "messages.json" from `dataFolder` (which need not exist yet).
    explicit CacheMessages(const std::filesystem::path& dataFolder);

    // The cached message with this id, or null. The record is shared and never changed by the cache.
    [[nodiscard]] std::shared_ptr<const Message> GetMessage(const std::string& idMessage) const;
    [[nodiscard]] bool HasMessage(const std::string& idMessage) const;
    // Adds the message and saves the file; logs "ADD MESSAGE:<id> is already in cache" and does
    // nothing when the id is cached.
    void AddMessage(const Message& message);

    // The cached messages in the order they were added.
    [[nodiscard]] const std::vector<std::shared_ptr<const Message>>& Messages() const { return _listMessages; }
    // Full path of the cache file.
    [[nodiscard]] const std::filesystem::path& FilePath() const { return _ANDROID_PATH; }

private:
    void FillCacheFromJson();
    void SaveCacheToJson();

    std::unordered_map<std::string, std::shared_ptr<const Message>> _cacheMessages;
    // The file's order; shares its records with the map so each message is held once.
    std::vector<std::shared_ptr<const Message>> _listMessages;
    std::filesystem::path _ANDROID_PATH;
    bool _persist = true; // false when an unreadable file could not be moved aside
};
