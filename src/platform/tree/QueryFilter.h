#pragma once
// Applies a query's bounds and limit to children on the client (internal), so results are right
// even from a server that ignores the query and sends the whole node.

#include "common/TreePath.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorrel::tree::detail {

struct QueryBounds {
    common::TreePath index; // the child path whose value orders the children
    std::optional<nlohmann::json> start;
    std::optional<nlohmann::json> end;
    std::optional<int> limit;
    bool limitFromRight = false;
};

// Orders values as the database does: null < false < true < numbers < strings < objects.
[[nodiscard]] int compareValues(const nlohmann::json& a, const nlohmann::json& b);

// The children of normalized `node` that the query keeps, in query order (value, then key).
[[nodiscard]] std::vector<std::pair<std::string, nlohmann::json>> filterChildren(const nlohmann::json& node,
                                                                                 const QueryBounds& bounds);

} // namespace quorrel::tree::detail
