#pragma once
// Reading and writing the message cache file, without touching anything else (also used by
// quorrelctl to inspect a cache folder read-only). Thread-safe as far as the file system is.

#include "records/MessagesList.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quorrel::cache {

inline constexpr const char* CacheFileName = "messages.json";

struct CacheFileRead {
    enum class Status { Missing, Loaded, Unreadable };
    Status status = Status::Missing;
    MessagesList list;        // when Loaded
    std::uintmax_t bytes = 0; // the file's size, when it could be read
    std::string error;        // when Unreadable: why, without any content
};

// Parses the file as it is read, so its text is never held whole beside the messages.
[[nodiscard]] CacheFileRead ReadCacheFile(const std::filesystem::path& file);

// Hands a file's text on piece by piece; false when the piece could not be written.
using Append = std::function<bool(std::string_view piece)>;

// Replaces `file` atomically with what `produce` appends: a temporary file beside it, written,
// fsynced and renamed over. `produce` returns false to give up (its appends failed); an exception
// from it is a failure too. Returns an empty string on success, else the reason. The text is never
// held whole in memory.
[[nodiscard]] std::string WriteFileAtomically(const std::filesystem::path& file,
                                              const std::function<bool(const Append& append)>& produce);
[[nodiscard]] std::string WriteFileAtomically(const std::filesystem::path& file, std::string_view text);

// Moves an unreadable file aside under a name that does not exist yet. Returns the new path, or an
// empty path when it could not be moved.
[[nodiscard]] std::filesystem::path MoveAside(const std::filesystem::path& file);

} // namespace quorrel::cache
