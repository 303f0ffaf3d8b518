#pragma once
// Server values in written data: {".sv":"timestamp"} becomes the server time in ms and
// {".sv":{"increment":n}} becomes the current number at that place plus n (n when there is no
// number there). Pure functions; thread-safe.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "common/TreePath.h"

namespace quorrel::server::tree {

class Tree;

// Replaces every server value inside `value`, to be written at `path` of `current`.
// Returns an error text (and leaves `value` partly resolved) for an unknown server value.
[[nodiscard]] std::string resolveServerValues(nlohmann::json& value, const common::TreePath& path, const Tree& current,
                                              std::int64_t nowMs);

} // namespace quorrel::server::tree
