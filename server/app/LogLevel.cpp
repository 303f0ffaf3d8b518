/*
 * Turns a level name into a threshold and installs a log sink that captures it by value, so it
 * outlives this call.
 */
#include "server/app/LogLevel.h"

#include "common/Log.h"

#include <cstdio>

namespace quorrel::server::app {

void installLogLevel(const std::string& levelName)
{
    // Stays in force when levelName matches none of the four names below.
    log::Level minimum = log::Level::Info;
    for (auto level : {log::Level::Debug, log::Level::Info, log::Level::Warning, log::Level::Error}) {
        if (log::levelName(level) == levelName) {
            minimum = level;
        }
    }
    log::setSink([minimum](log::Level level, std::string_view text) {
        if (level >= minimum) {
            std::fprintf(stderr, "[%.*s] %.*s\n", int(log::levelName(level).size()), log::levelName(level).data(),
                         int(text.size()), text.data());
        }
    });
}

} // namespace quorrel::server::app
