#pragma once
// Counters of the network layer, for leak checks and the operator's log. Plain values.

#include <cstddef>

namespace quorrel::server::net {

struct NetStats {
    std::size_t usedSlots = 0;   // sessions counted against max_connections
    std::size_t liveObjects = 0; // session and database-connection objects not yet destroyed
};

} // namespace quorrel::server::net
