#pragma once
// Operations on JSON values in the database's model (internal): nodes are objects, null
// means absent, no empty nodes, lists are children keyed "0", "1", ... (the form that
// common::normalizedTreeValue gives).

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quorrel::tree::detail {

// The value at `relative` below `root` (null when absent). `root` must be normalized.
[[nodiscard]] nlohmann::json valueAt(const nlohmann::json& root, const std::vector<std::string>& relative);

// Replaces the value at `relative` below `root` with `value` (normalized here), pruning nodes left
// empty. `root` must be normalized.
void setAt(nlohmann::json& root, const std::vector<std::string>& relative, const nlohmann::json& value);

// The value as callers see it: objects whose keys are all list positions, with at least half
// of the positions up to the largest present, become arrays (missing positions null), the way
// the official SDKs present lists.
[[nodiscard]] nlohmann::json exported(const nlohmann::json& value);

// The child keys of a normalized object in the database's key order (none for a leaf).
[[nodiscard]] std::vector<std::string> childKeysInOrder(const nlohmann::json& node);

} // namespace quorrel::tree::detail
