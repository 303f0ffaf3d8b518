/*
 * Reads the message cache into records and replaces or sets aside files without leaving a
 * half-written one in place. Reading sorts the outcome into missing, loaded or unreadable, with a
 * reason stripped of file content. Writing gathers pieces into a temporary file, syncs it, renames
 * it over the target and then syncs the folder. Failures come back as text or an empty path, so
 * callers have to check the result.
 */
#include "messaging/cache/CacheFile.h"

#include "records/JsonForm.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

namespace quorrel::cache {
namespace {

// Reads errno as it stands, so call it straight after the failing system call, before another one
// can overwrite it.
std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Writes every byte, retrying after short writes and signals.
bool writeAll(int fd, std::string_view text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The rename is only durable once the folder's entry is on disk too.
void syncFolder(const std::filesystem::path& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string timestamp()
{
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &parts);
    return buffer;
}

// A JSON parser's message quotes the text where it stopped ("...; last read: '{\"id\":'"): keep
// the reason, never the file's content.
std::string withoutExcerpt(std::string why)
{
    // The marker is 14 characters long, so the excerpt's opening quote sits at `at + 13`; the last
    // quote must lie beyond it to count as the closing one. Searching from the end also removes
    // excerpts that contain quotes themselves. Text after the closing quote, such as a final ")",
    // stays.
    const auto at = why.find("; last read: '");
    const auto quote = why.rfind('\'');
    if (at != std::string::npos && quote != std::string::npos && quote > at + 13)
        why.erase(at, quote + 1 - at);
    return why;
}

} // namespace

CacheFileRead ReadCacheFile(const std::filesystem::path& file)
{
    CacheFileRead result;
    std::error_code error;
    // Missing is reported just when the check itself worked; if it failed, the code goes on and
    // ends as Unreadable or reads the file after all.
    if (!std::filesystem::exists(file, error) && !error)
        return result;
    // Set in advance, so each early return below reports Unreadable; Loaded replaces it once the
    // records are complete.
    result.status = CacheFileRead::Status::Unreadable;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        result.error = "cannot open the file";
        return result;
    }
    result.bytes = std::filesystem::file_size(file, error);
    if (error)
        result.bytes = 0; // not a plain file
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& parseError) {
        // parse_error, and out_of_range for a number beyond a double ("1e999")
        result.error = in.bad()
            ? "cannot read the file"
            : withoutExcerpt(std::string("MessagesList: not valid JSON (") + parseError.what() + ")");
        return result;
    } catch (const std::ios_base::failure&) {
        result.error = "cannot read the file"; // a folder, an I/O error
        return result;
    }
    try {
        result.list = records::MessagesListFromJsonValue(std::move(parsed));
        result.status = CacheFileRead::Status::Loaded;
    } catch (const records::JsonFormError& formError) {
        result.error = withoutExcerpt(formError.what());
    }
    return result;
}

std::string WriteFileAtomically(const std::filesystem::path& file, std::string_view text)
{
    return WriteFileAtomically(file, [text](const Append& append) { return append(text); });
}

std::string WriteFileAtomically(const std::filesystem::path& file,
                                const std::function<bool(const Append& append)>& produce)
{
    // Kept in the target's folder because a rename cannot cross file systems.
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return systemError("cannot create " + temporary.string());
    // Small pieces are gathered into blocks; large ones go straight through.
    constexpr std::size_t kBlock = 64 * 1024;
    std::string block;
    block.reserve(kBlock);
    // Keeps the pieces in order: what is gathered goes out before a piece that no longer fits.
    // With 60,000 bytes held, a piece of 10,000 would pass 65,536, so the 60,000 are written and
    // the piece starts the next block; a piece of 70,000 would be written directly after them.
    const Append append = [fd, &block](std::string_view piece) {
        if (block.size() + piece.size() <= kBlock) {
            block.append(piece);
            return true;
        }
        const bool flushed = writeAll(fd, block);
        block.clear();
        if (!flushed)
            return false;
        if (piece.size() >= kBlock)
            return writeAll(fd, piece);
        block.append(piece);
        return true;
    };
    std::string failure;
    try {
        // The order matters: the last partial block is still in memory when `produce` returns, and
        // the data must reach the disk before the rename, or a crash could leave the new name on
        // incomplete content.
        if (!(produce(append) && writeAll(fd, block) && ::fsync(fd) == 0))
            failure = systemError("cannot write " + temporary.string());
    } catch (const std::exception& error) { // the text could not be made (memory ran out)
        failure = "cannot write " + temporary.string() + ": " + error.what();
    }
    // Closes after a failure too, but keeps the first reason.
    if (::close(fd) != 0 && failure.empty())
        failure = systemError("cannot close " + temporary.string());
    if (failure.empty() && std::rename(temporary.c_str(), file.c_str()) != 0)
        failure = systemError("cannot replace " + file.string());
    // The target still has its old content here, as the rename either did not run or failed; just
    // the temporary file is dropped.
    if (!failure.empty()) {
        ::unlink(temporary.c_str());
        return failure;
    }
    // A bare file name has an empty parent path, which cannot be opened, so "." stands in.
    syncFolder(file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path());
    return {};
}

// The timestamp counts whole seconds, so a second file set aside within the same second finds the
// name taken and gets "-1", then "-2", up to "-99" before giving up with an empty path.
std::filesystem::path MoveAside(const std::filesystem::path& file)
{
    std::string base = file.string() + ".corrupt-" + timestamp();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path target = attempt == 0 ? base : base + "-" + std::to_string(attempt);
        std::error_code error;
        if (std::filesystem::exists(target, error) || error)
            continue;
        // link + unlink never replaces an existing file, unlike rename.
        if (::link(file.c_str(), target.c_str()) == 0) {
            ::unlink(file.c_str());
            return target;
        }
        // EEXIST means the name was taken between the check and the link, so the next suffix is
        // tried; another error would not go away with a new name.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

} // namespace quorrel::cache
