/*
 * Reads the message cache file into a parsed list, replaces it in one step, and moves a damaged
 * one out of the way. Failures of the file system and of the JSON form come back as values, so a
 * caller decides by status, reason or empty path. The functions share no state; a caller that
 * finds the file unreadable should move it aside before writing, since a write replaces whatever
 * is there.
 */
#include "messaging/cache/CacheFile.h"

#include "records/JsonForm.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace quorrel::cache {
namespace {

// Call this straight after the failing call, before another one overwrites errno.
std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Writes every byte, retrying after short writes and signals.
bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        // After a short write the next round starts where it ended: with 10 bytes of which 4 were
        // taken, done is 4 and 6 remain.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Bytes are still due here, so a result of 0 means no progress and counts as failure;
        // retrying could loop forever.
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

// UTC in a form without colons or spaces, fit for a file name: 8 digits, T, 6 digits, Z. That is
// 16 characters plus the terminator, within the buffer's 32.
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
    const auto at = why.find("; last read: '");
    const auto quote = why.rfind('\'');
    // The opening quote is at + 13, so a later one must close the excerpt. Taking the last quote
    // covers quotes inside the excerpt: "bad; last read: 'a'b'" becomes "bad".
    if (at != std::string::npos && quote != std::string::npos && quote > at + 13)
        why.erase(at, quote + 1 - at);
    return why;
}

} // namespace

CacheFileRead ReadCacheFile(const std::filesystem::path& file)
{
    CacheFileRead result;
    std::error_code error;
    // A failed check is not taken for a missing file: it goes on to the open below, so a file that
    // may exist is not reported as Missing.
    if (!std::filesystem::exists(file, error) && !error)
        return result;
    // Set early so that every exit below reports Unreadable unless parsing succeeds.
    result.status = CacheFileRead::Status::Unreadable;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        result.error = "cannot open the file";
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        result.error = "cannot read the file";
        return result;
    }
    // Kept before parsing, so the caller has the text even when the parser rejects it.
    result.text = text.str();
    try {
        result.list = records::MessagesListFromJson(result.text);
        result.status = CacheFileRead::Status::Loaded;
    } catch (const records::JsonFormError& parseError) {
        result.error = withoutExcerpt(parseError.what());
    }
    return result;
}

std::string WriteFileAtomically(const std::filesystem::path& file, const std::string& text)
{
    // The temporary file sits in the same folder because rename cannot cross file systems. Its
    // name is fixed, so allow one writer per file at a time.
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    // O_TRUNC clears what an interrupted write left behind; 0600 lets only the owner read a newly
    // created file.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return systemError("cannot create " + temporary.string());
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete content.
    bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    std::string failure = written ? std::string() : systemError("cannot write " + temporary.string());
    // Closes in every case, but keeps the first failure as the reason.
    if (::close(fd) != 0 && failure.empty())
        failure = systemError("cannot close " + temporary.string());
    if (failure.empty() && std::rename(temporary.c_str(), file.c_str()) != 0)
        failure = systemError("cannot replace " + file.string());
    if (!failure.empty()) {
        ::unlink(temporary.c_str());
        return failure;
    }
    // A bare file name has an empty parent path, which open would refuse, so the current folder is
    // used.
    syncFolder(file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path());
    return {};
}

std::filesystem::path MoveAside(const std::filesystem::path& file)
{
    std::string base = file.string() + ".corrupt-" + timestamp();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The first try uses the plain name, later ones add -1 up to -99.
        std::filesystem::path target = attempt == 0 ? base : base + "-" + std::to_string(attempt);
        std::error_code error;
        if (std::filesystem::exists(target, error) || error)
            continue;
        // link + unlink never replaces an existing file, unlike rename.
        if (::link(file.c_str(), target.c_str()) == 0) {
            ::unlink(file.c_str());
            return target;
        }
        // EEXIST means the name was taken after the check above, so the next one is tried; another
        // name would not cure other errors.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

} // namespace quorrel::cache
