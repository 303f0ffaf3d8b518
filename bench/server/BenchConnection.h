#pragma once
// One WebSocket client connection for the benchmark: blocking sends and reads on a shared
// io_context, so thousands of connections cost one socket each and nothing more. Whole messages
// are reassembled from the database protocol's count frames.
//
// Not thread-safe: use from one thread. The benchmark's watchdog guards the blocking reads.

#include <boost/asio/io_context.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quorrel::bench {

class BenchConnection {
public:
    // Connects to ws://127.0.0.1:PORT/.ws?v=5&ns=quorrel and completes the upgrade, from
    // `sourceAddress` when one is given (a loopback address: each gives its own ephemeral ports).
    BenchConnection(boost::asio::io_context& io, std::uint16_t port, const std::string& sourceAddress = {});
    ~BenchConnection();
    BenchConnection(BenchConnection&&) noexcept;
    BenchConnection& operator=(BenchConnection&&) noexcept;

    void send(std::string_view text);
    // The next whole message (a count frame and its segments joined).
    [[nodiscard]] std::string receive();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace quorrel::bench
