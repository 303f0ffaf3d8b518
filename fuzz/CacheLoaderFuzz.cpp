// The message cache loader: the input as "messages.json" in a fresh folder. Loading must give a
// cache or move the file aside, never crash; a loaded cache must write back a file that loads the
// same messages.

#include "common/Log.h"
#include "messaging/cache/CacheFile.h"
#include "messaging/cache/CacheMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace quorrel;

namespace {

// A private folder on tmpfs when there is one, removed at exit.
struct Folder {
    Folder()
    {
        // The loader logs every unreadable file; a fuzzer meets thousands a second.
        quorrel::log::setSink([](quorrel::log::Level, std::string_view) {});
        std::filesystem::path base =
            std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "quorrel-fuzz-cache-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = pattern;
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Folder folder;
    const auto& dir = folder.path;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::filesystem::remove_all(entry.path());
    }
    {
        std::ofstream file(dir / cache::CacheFileName, std::ios::binary);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::size_t loaded = 0;
    {
        CacheMessages messages(dir);
        loaded = messages.Messages().size();
        if (loaded == 0) {
            return 0;
        }
        // Rewrite it through the cache's own writer (an addition that is already there writes nothing).
        Message extra;
        extra.id = "fuzz-extra-message";
        if (messages.HasMessage(extra.id)) {
            return 0;
        }
        messages.AddMessage(extra);
        if (!messages.Flush()) {
            return 0;
        }
    }
    CacheMessages again(dir);
    if (again.Messages().size() != loaded + 1) {
        std::fprintf(stderr, "the cache wrote %zu messages back but %zu load\n", loaded + 1, again.Messages().size());
        std::abort();
    }
    return 0;
}
