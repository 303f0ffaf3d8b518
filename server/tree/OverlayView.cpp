/*
 * Works out what a path would hold after a write, by laying the write's entries over the tree's
 * current value.
 */
#include "server/tree/OverlayView.h"

#include "common/TreeValue.h"

namespace quorrel::server::tree {

nlohmann::json OverlayView::valueAt(const common::TreePath& path) const
{
    nlohmann::json value = _tree.valueAt(path);
    for (const auto& [written, newValue] : _entries) {
        if (written.isAncestorOrSelf(path)) {
            const nlohmann::json* inside = common::findTreeValue(newValue, written.relativeTo(path));
            // Writing {"b":1} at /a makes /a/c null, whatever the tree holds there.
            value = inside ? *inside : nlohmann::json();
        } else if (path.isAncestorOrSelf(written)) {
            common::writeTreeValue(value, path.relativeTo(written), newValue);
        }
    }
    return value;
}

} // namespace quorrel::server::tree
