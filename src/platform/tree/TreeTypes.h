#pragma once
// Value types shared by the database client's public classes.

#include <nlohmann/json.hpp>

#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace quorrel::tree {

struct TreeError;

// Orders child keys the way the database does: keys that are 32-bit integers first, by
// number, then the rest in string order.
struct ChildKeyLess {
    bool operator()(const QString& a, const QString& b) const;
};

// Children of a node by key, in the database's key order.
using ChildMap = std::map<QString, nlohmann::json, ChildKeyLess>;

// Child-added report: the child's key and its value as a tree (objects, arrays for nodes whose
// keys are list positions, and single values).
using ChildAddedCallback = std::function<void(const QString& key, const nlohmann::json& value)>;
// Value report: the whole value at the listened location (json null when there is none).
using ValueCallback = std::function<void(const nlohmann::json& value)>;
// The listener failed (for example "permission_denied") and is detached.
using ListenErrorCallback = std::function<void(const TreeError& error)>;

// A transaction's update function. `current` is the value at the path (std::nullopt when
// there is none), as a tree like getValue() gives. Return the new value (json null removes the
// node) or std::nullopt to abort. It may run several times; it must not have side effects.
using TransactionFunction = std::function<std::optional<nlohmann::json>(const std::optional<nlohmann::json>& current)>;

struct TransactionResult {
    bool committed = false;              // false when the function aborted
    std::optional<nlohmann::json> value; // the value stored at the end (committed or current)
};

} // namespace quorrel::tree
