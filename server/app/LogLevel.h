#pragma once
// Installs a stderr log sink that drops lines below the configured level ("debug", "info",
// "warning", "error"). Call once at start-up, before other threads log.

#include <string>

namespace quorrel::server::app {

void installLogLevel(const std::string& levelName);

} // namespace quorrel::server::app
