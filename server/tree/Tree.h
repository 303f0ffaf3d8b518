#pragma once
// The in-memory JSON tree: values are kept in their stored form (common/TreeValue.h), so the tree
// never holds null children, empty objects or lists. Not thread-safe: the engine guards it.

#include <nlohmann/json.hpp>

#include "common/TreePath.h"

namespace quorrel::server::tree {

class Tree {
public:
    // The node at `path`, or nullptr when nothing is there.
    [[nodiscard]] const nlohmann::json* find(const common::TreePath& path) const;
    // A copy of the value at `path`; null when nothing is there.
    [[nodiscard]] nlohmann::json valueAt(const common::TreePath& path) const;

    // Replaces the node at `path` with `value`, which must be in stored form; null removes it and
    // every ancestor left empty. A leaf on the way becomes an object.
    void write(const common::TreePath& path, nlohmann::json value);

    [[nodiscard]] const nlohmann::json& root() const { return _root; }
    void replaceRoot(nlohmann::json root) { _root = std::move(root); }

private:
    nlohmann::json _root; // null or an object
};

} // namespace quorrel::server::tree
