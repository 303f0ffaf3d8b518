// quorrelctl cache: inspects a device's message cache folder without changing it.

#include "CommandGroup.h"

#include "messaging/cache/CacheFile.h"
#include "records/JsonForm.h"

#include <filesystem>

namespace quorrel::ctl {

int CacheMain(const Args& args)
{
    if (args.size() != 2 || args[0] != "dump")
        throw UsageError("expected: cache dump DIR");
    std::filesystem::path file = std::filesystem::path(args[1]) / cache::CacheFileName;
    // Read-only on purpose: opening the cache itself would move an unreadable file aside.
    cache::CacheFileRead read = cache::ReadCacheFile(file);
    if (read.status == cache::CacheFileRead::Status::Missing)
        throw std::runtime_error("no " + file.string());
    if (read.status == cache::CacheFileRead::Status::Unreadable)
        throw std::runtime_error(file.string() + " is unreadable: " + read.error);
    std::string lines;
    for (const auto& message : read.list.messagesList)
        lines += records::ToJson(message) + "\n";
    WriteOutput(std::nullopt, lines);
    return 0;
}

} // namespace quorrel::ctl
