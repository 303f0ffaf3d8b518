#pragma once
// Turning a set or merge request into checked writes in stored form: path parsed, value
// normalized (lists to children, nulls and empty objects dropped), server values resolved against
// the current tree, keys, depth and sizes checked. Not thread-safe: runs under the engine's lock.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/TreePath.h"
#include "server/tree/EngineOptions.h"
#include "server/tree/Status.h"

namespace quorrel::server::tree {

class Tree;

struct PreparedWrite {
    common::TreePath path; // where the request was made
    bool isMerge = false;
    // Absolute path and value in stored form (null removes), applied in this order.
    std::vector<std::pair<common::TreePath, nlohmann::json>> entries;
    // What was written: the value (set) or {relative path: value} (merge).
    nlohmann::json written;
};

struct WriteContext {
    const Tree& tree;
    const EngineLimits& limits;
    std::int64_t nowMs;
};

[[nodiscard]] Status prepareSet(std::string_view path, nlohmann::json value, const WriteContext& context,
                                PreparedWrite& out);
[[nodiscard]] Status prepareMerge(std::string_view path, nlohmann::json children, const WriteContext& context,
                                  PreparedWrite& out);

// The log entry of a prepared write: [[path, value], ...].
[[nodiscard]] std::string logEntry(const PreparedWrite& write);

} // namespace quorrel::server::tree
