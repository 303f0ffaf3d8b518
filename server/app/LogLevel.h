#pragma once
// Sets the level below which the stderr log drops lines ("debug", "info", "warning", "error";
// info for anything else). The log's writer thread does the writing, so a slow reader of stderr
// never holds the server up. Call once at start-up.

#include <string>

namespace quorrel::server::app {

void installLogLevel(const std::string& levelName);

} // namespace quorrel::server::app
