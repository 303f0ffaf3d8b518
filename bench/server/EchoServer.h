#pragma once
// The physical reference of the server benchmark: a loopback WebSocket server on Boost.Beast that
// echoes every message back to its sender, except a message starting with '*', which it relays to
// every other open connection (the bare cost of a fan-out). It does nothing else.

#include <cstdint>

namespace quorrel::bench {

// Listens on 127.0.0.1 (port 0 picks one), prints "echo listening on http://127.0.0.1:PORT" to
// stderr and serves on `threads` threads until SIGTERM or SIGINT.
void RunEchoServer(std::uint16_t port, unsigned threads);

} // namespace quorrel::bench
