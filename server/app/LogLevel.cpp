/*
 * Turns the configured level name into the log's minimum level, with Info as fallback.
 */
#include "server/app/LogLevel.h"

#include "common/Log.h"

namespace quorrel::server::app {

void installLogLevel(const std::string& levelName)
{
    log::setMinimumLevel(log::parseLevel(levelName).value_or(log::Level::Info));
}

} // namespace quorrel::server::app
