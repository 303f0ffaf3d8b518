#pragma once
// quorrel-server run as a child process, for tests where the server may crash (a crash must fail
// the test, not end the test program) or needs limits of its own (a low open-file limit).
//
// Starts on a free loopback port with a fresh data folder and an optional configuration file,
// collects every stderr line, and reads the child's CPU time and open descriptors from /proc.
// Not thread-safe: one test thread; the line collector runs on its own thread.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quorrel::test {

struct ServerProcessOptions {
    std::string configToml;                         // the configuration file's text; empty: none
    std::optional<unsigned long> openFileLimit;     // RLIMIT_NOFILE (soft) in the child
    std::optional<unsigned long> openFileHardLimit; // RLIMIT_NOFILE (hard); default: the soft one
};

class ServerProcess {
public:
    explicit ServerProcess(ServerProcessOptions options = {});
    ~ServerProcess(); // SIGTERM, reaps the child, removes the data folder
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    [[nodiscard]] std::uint16_t port() const { return _port; }
    [[nodiscard]] std::string url() const { return "http://127.0.0.1:" + std::to_string(_port); }
    [[nodiscard]] pid_t pid() const { return _pid; }
    [[nodiscard]] std::string operatorToken() const;

    // False once the child has exited (or was killed by a signal).
    [[nodiscard]] bool running();
    // How it ended, as waitpid describes it ("exited with 0", "killed by signal 11"); empty while running.
    [[nodiscard]] std::string howItEnded();
    // SIGTERM and wait; the exit status (-1 when a signal ended it).
    int stop();

    [[nodiscard]] std::vector<std::string> lines();
    [[nodiscard]] std::size_t countLines(const std::string& holding);
    // Waits until a line holding `text` has been printed; false on timeout.
    bool waitForLine(const std::string& holding, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    [[nodiscard]] double cpuSeconds() const;
    [[nodiscard]] std::size_t openDescriptors() const;

private:
    void reap(int options);

    std::filesystem::path _dir;
    pid_t _pid = -1;
    int _stderr = -1;
    std::uint16_t _port = 0;
    std::optional<int> _status;
    std::thread _collector;
    std::mutex _mutex;
    std::vector<std::string> _lines;
};

} // namespace quorrel::test
