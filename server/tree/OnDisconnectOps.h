#pragma once
// The onDisconnect operations each connection registered, in registration order.
// Not thread-safe: the engine guards it.

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/TreePath.h"

namespace quorrel::server::tree {

struct DisconnectOp {
    bool isMerge = false;
    common::TreePath path;
    nlohmann::json data; // as sent: server values resolve when the operation runs
};

class OnDisconnectOps {
public:
    void add(std::uint64_t connection, DisconnectOp op) { _ops[connection].push_back(std::move(op)); }

    // Drops the connection's operations at `path` and below it.
    void cancel(std::uint64_t connection, const common::TreePath& path)
    {
        const auto it = _ops.find(connection);
        if (it == _ops.end())
            return;
        std::erase_if(it->second, [&](const DisconnectOp& op) { return path.isAncestorOrSelf(op.path); });
        if (it->second.empty())
            _ops.erase(it);
    }

    // Removes and returns the connection's first `maxOps` operations.
    [[nodiscard]] std::vector<DisconnectOp> take(std::uint64_t connection, std::size_t maxOps = SIZE_MAX)
    {
        std::vector<DisconnectOp> ops;
        if (const auto it = _ops.find(connection); it != _ops.end()) {
            auto& queued = it->second;
            const std::size_t count = std::min(maxOps, queued.size());
            ops.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                ops.push_back(std::move(queued.front()));
                queued.pop_front();
            }
            if (queued.empty())
                _ops.erase(it);
        }
        return ops;
    }

    [[nodiscard]] bool has(std::uint64_t connection) const { return _ops.count(connection) > 0; }

private:
    std::map<std::uint64_t, std::deque<DisconnectOp>> _ops;
};

} // namespace quorrel::server::tree
