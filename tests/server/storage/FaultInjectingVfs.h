#pragma once
// A SQLite VFS that forwards to the platform's VFS and can be told to fail every write or sync,
// as a full or failing disk would, and counts the syncs. While installed it is the default VFS of
// the process.

#include <atomic>
#include <cstdint>

namespace quorrel::server::storage::testing {

class FaultInjectingVfs {
public:
    FaultInjectingVfs();  // registers itself as the default VFS
    ~FaultInjectingVfs(); // restores the previous default
    FaultInjectingVfs(const FaultInjectingVfs&) = delete;
    FaultInjectingVfs& operator=(const FaultInjectingVfs&) = delete;

    // From now on every xWrite and xSync of files opened through this VFS fails (or works again).
    void setFailing(bool failing);
    // xSync calls so far, on every file opened through this VFS.
    [[nodiscard]] std::uint64_t syncCount() const;
};

} // namespace quorrel::server::storage::testing
