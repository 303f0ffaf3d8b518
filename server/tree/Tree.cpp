/*
 * Reads and writes the tree by handing the root and a path to the shared tree value functions;
 * valueAt copies what find points to.
 */
#include "server/tree/Tree.h"

#include "common/TreeValue.h"

namespace quorrel::server::tree {

const nlohmann::json* Tree::find(const common::TreePath& path) const { return common::findTreeValue(_root, path); }

nlohmann::json Tree::valueAt(const common::TreePath& path) const
{
    const nlohmann::json* node = find(path);
    return node ? *node : nlohmann::json();
}

void Tree::write(const common::TreePath& path, nlohmann::json value)
{
    common::writeTreeValue(_root, path, std::move(value));
}

} // namespace quorrel::server::tree
