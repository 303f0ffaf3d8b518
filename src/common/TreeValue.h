#pragma once
// The stored form of JSON values in the tree, shared by the server and the app's client cache.
//
// The tree keeps no empty nodes and no lists: `normalizedTreeValue` turns lists into objects keyed
// "0", "1", ..., drops null children, removes objects left empty (an empty result is null), and
// unwraps {".value": v, ".priority": p} to v (priorities are not kept). Pure functions;
// thread-safe.

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "common/TreePath.h"

namespace quorrel::common {

[[nodiscard]] nlohmann::json normalizedTreeValue(nlohmann::json value);

// Empty when every key in the (normalized) `value` is valid and no leaf lies deeper than
// `maxDepth` keys below the value's own node; else the first problem found.
[[nodiscard]] std::string treeValueError(const nlohmann::json& value, std::size_t maxDepth);

// True when `value` (as written, before normalizing) has a non-empty object or list more than
// `maxDepth` levels below its own node, i.e. a leaf beyond the depth limit. Looks no deeper than
// that, so it is safe on hostile, deeply nested input, unlike the other functions here.
[[nodiscard]] bool nestedDeeperThan(const nlohmann::json& value, std::size_t maxDepth);

// True for null (absent) and for empty objects and lists.
[[nodiscard]] bool isEmptyTreeValue(const nlohmann::json& value);

// The node at `path` inside `root` (a value in stored form), or nullptr when nothing is there.
[[nodiscard]] const nlohmann::json* findTreeValue(const nlohmann::json& root, const TreePath& path);

// Replaces the node at `path` inside `root` with `value` (in stored form); null removes it and
// every ancestor left empty; a leaf on the way becomes an object. `root` stays in stored form.
void writeTreeValue(nlohmann::json& root, const TreePath& path, nlohmann::json value);

} // namespace quorrel::common
