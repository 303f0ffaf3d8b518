/*
 * Forwards to the core through a weak pointer, so a handle whose core is gone does nothing and
 * reads as detached.
 */
#include "platform/tree/ListenerHandle.h"

#include "platform/tree/DatabaseCore.h"

namespace quorrel::tree {

void ListenerHandle::detach()
{
    if (auto core = _core.lock())
        core->removeListener(_id);
}

bool ListenerHandle::isAttached() const
{
    auto core = _core.lock();
    return core && core->hasListener(_id);
}

} // namespace quorrel::tree
