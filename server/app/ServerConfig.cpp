/*
 * Picks the default data folder from XDG_DATA_HOME, then HOME, then the working directory.
 */
#include "server/app/ServerConfig.h"

#include <cstdlib>

namespace quorrel::server::app {

std::filesystem::path defaultDataDir()
{
    // An empty value counts as unset; it would give a relative path.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "quorrel-server";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local/share/quorrel-server";
    }
    return std::filesystem::current_path() / "quorrel-server-data";
}

} // namespace quorrel::server::app
