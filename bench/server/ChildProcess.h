#pragma once
// A program started as a child process for a benchmark: waits for its ready line on stderr, keeps
// draining its stderr (to the bench's stderr) so it never blocks on a full pipe, and reads its
// resident memory and CPU time. Its standard output is discarded.
//
// Not thread-safe; the destructor stops the child with SIGTERM and reaps it.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace quorrel::bench {

class ChildProcess {
public:
    // Starts `argv` (argv[0] is the program's path) and waits until it prints a line holding
    // `readyMarker`; for a server that is "listening on http://HOST:PORT", and the port is taken
    // from it. Throws std::runtime_error when it exits or stays silent.
    ChildProcess(const std::vector<std::string>& argv, std::chrono::seconds startTimeout,
                 const std::string& readyMarker = "listening on http://");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    [[nodiscard]] std::uint16_t port() const { return _port; }
    // VmRSS of the child, in bytes.
    [[nodiscard]] std::size_t residentBytes() const;
    // CPU time the child's threads have run so far (all of them, user and system), in seconds.
    [[nodiscard]] double cpuSeconds() const;

private:
    pid_t _pid = -1;
    int _stderr = -1;
    std::uint16_t _port = 0;
    std::thread _drain;
};

} // namespace quorrel::bench
