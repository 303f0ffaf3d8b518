#pragma once
// Views of the tree for rules: the current tree, and the tree as it would be after a prepared
// write (the current tree with the write's entries laid over it), without changing the tree.
// Not thread-safe: used under the engine's lock.

#include <utility>
#include <vector>

#include "server/rules/RuleEnvironment.h"
#include "server/tree/Tree.h"

namespace quorrel::server::tree {

class CurrentView final : public rules::DataView {
public:
    explicit CurrentView(const Tree& tree) : _tree(tree) {}
    [[nodiscard]] nlohmann::json valueAt(const common::TreePath& path) const override { return _tree.valueAt(path); }

private:
    const Tree& _tree;
};

class OverlayView final : public rules::DataView {
public:
    OverlayView(const Tree& tree, const std::vector<std::pair<common::TreePath, nlohmann::json>>& entries)
        : _tree(tree), _entries(entries)
    {
    }
    [[nodiscard]] nlohmann::json valueAt(const common::TreePath& path) const override;

private:
    const Tree& _tree;
    const std::vector<std::pair<common::TreePath, nlohmann::json>>& _entries;
};

} // namespace quorrel::server::tree
