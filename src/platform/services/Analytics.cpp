/*
 * Holds one process-wide atomic flag, off until set, so the setter and the reader can run on
 * different threads without a lock.
 */
#include "platform/services/Analytics.h"

#include "common/Log.h"

namespace quorrel::services {

std::atomic<bool> Analytics::_collectionEnabled{false};

void Analytics::SetAnalyticsCollectionEnabled(bool enabled)
{
    _collectionEnabled = enabled;
    log::debug(enabled ? "Analytics collection enabled" : "Analytics collection disabled");
}

bool Analytics::IsCollectionEnabled() { return _collectionEnabled; }

} // namespace quorrel::services
