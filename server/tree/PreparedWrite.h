#pragma once
// Turning a set or merge request into checked writes in stored form: path parsed, value
// normalized (lists to children, nulls and empty objects dropped), server values resolved against
// the current tree, keys, depth and sizes checked.
// Two stages, so that the engine's lock is held only for what needs the tree: `startSet` /
// `startMerge` need nothing shared and run before the lock is taken (for a value without server
// values they do all the work, the log entry included); `finishWrite` resolves the server values
// against the tree, under the lock.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/TreePath.h"
#include "server/common/Status.h"
#include "server/tree/EngineOptions.h"

namespace quorrel::server::tree {

class Tree;

struct PreparedWrite {
    common::TreePath path; // where the request was made
    bool isMerge = false;
    // Absolute path and value in stored form (null removes), applied in this order.
    std::vector<std::pair<common::TreePath, nlohmann::json>> entries;
    // What was written: the value (set) or {relative path: value} (merge).
    nlohmann::json written;
    bool finished = false; // false: server values wait for finishWrite
    std::string log;       // the log entry, once finished
};

struct WriteContext {
    const Tree& tree;
    const EngineLimits& limits;
    std::int64_t nowMs;
};

[[nodiscard]] Status startSet(std::string_view path, nlohmann::json value, const EngineLimits& limits,
                              PreparedWrite& out);
[[nodiscard]] Status startMerge(std::string_view path, nlohmann::json children, const EngineLimits& limits,
                                PreparedWrite& out);
// Resolves server values against `context.tree` and checks what they became.
[[nodiscard]] Status finishWrite(PreparedWrite& write, const WriteContext& context);

// Both stages at once.
[[nodiscard]] Status prepareSet(std::string_view path, nlohmann::json value, const WriteContext& context,
                                PreparedWrite& out);
[[nodiscard]] Status prepareMerge(std::string_view path, nlohmann::json children, const WriteContext& context,
                                  PreparedWrite& out);

// The log entry of a prepared write: [[path, value], ...].
[[nodiscard]] std::string logEntry(const PreparedWrite& write);
// A write read back from a shared log: made at `path`, a set or an update, with its log entry.
[[nodiscard]] Status writeFromLog(std::string_view path, bool isMerge, std::string entry, PreparedWrite& out);

} // namespace quorrel::server::tree
