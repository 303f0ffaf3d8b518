#pragma once
// A PostgreSQL 15 primary with a synchronous standby for a benchmark, under `work`, on free
// loopback ports, stopped by the destructor. As root every PostgreSQL program runs as the
// `postgres` user (initdb refuses root). Throws std::runtime_error when a step fails.

#include <filesystem>
#include <string>

namespace quorrel::bench {

class PostgresPair {
public:
    explicit PostgresPair(const std::filesystem::path& work);
    ~PostgresPair();
    PostgresPair(const PostgresPair&) = delete;
    PostgresPair& operator=(const PostgresPair&) = delete;

    // The nodes' connection string: both servers, whichever takes writes.
    [[nodiscard]] std::string url() const;
    // kill -9 of the primary's postmaster and every process it started, then promotion of the
    // standby (which, alone, then waits for no standby of its own).
    void failOver();

private:
    std::filesystem::path _folder;
    int _primaryPort = 0;
    int _standbyPort = 0;
};

} // namespace quorrel::bench
