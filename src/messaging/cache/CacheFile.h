#pragma once
// Reading and writing the message cache file, without touching anything else (also used by
// quorrelctl to inspect a cache folder read-only). Thread-safe as far as the file system is.

#include "records/MessagesList.h"

#include <filesystem>
#include <string>

namespace quorrel::cache {

inline constexpr const char* CacheFileName = "messages.json";

struct CacheFileRead {
    enum class Status { Missing, Loaded, Unreadable };
    Status status = Status::Missing;
    MessagesList list; // when Loaded
    std::string text;  // the file's text, when it could be read
    std::string error; // when Unreadable: why, without any content
};

[[nodiscard]] CacheFileRead ReadCacheFile(const std::filesystem::path& file);

// Replaces `file` with `text` atomically: a temporary file beside it, written, fsynced and renamed
// over. Returns an empty string on success, else the reason.
[[nodiscard]] std::string WriteFileAtomically(const std::filesystem::path& file, const std::string& text);

// Moves an unreadable file aside under a name that does not exist yet. Returns the new path, or an
// empty path when it could not be moved.
[[nodiscard]] std::filesystem::path MoveAside(const std::filesystem::path& file);

} // namespace quorrel::cache
