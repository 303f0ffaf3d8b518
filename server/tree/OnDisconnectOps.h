#pragma once
// The onDisconnect operations each connection registered, in registration order.
// Not thread-safe: the engine guards it.

#include <cstdint>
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

    // Removes and returns the connection's operations.
    [[nodiscard]] std::vector<DisconnectOp> take(std::uint64_t connection)
    {
        std::vector<DisconnectOp> ops;
        if (const auto it = _ops.find(connection); it != _ops.end()) {
            ops = std::move(it->second);
            _ops.erase(it);
        }
        return ops;
    }

private:
    std::map<std::uint64_t, std::vector<DisconnectOp>> _ops;
};

} // namespace quorrel::server::tree
