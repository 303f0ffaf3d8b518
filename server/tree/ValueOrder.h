#pragma once
// The database's order of values for queries: null < false < true < numbers < strings (JS string
// order) < objects (all objects tie). Pure functions; thread-safe.

#include <nlohmann/json.hpp>

namespace quorrel::server::tree {

// Negative, zero or positive as `a` orders before, ties with or after `b`.
[[nodiscard]] int compareValues(const nlohmann::json& a, const nlohmann::json& b);

} // namespace quorrel::server::tree
