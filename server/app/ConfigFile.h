#pragma once
// Reading quorrel-server's TOML configuration file (keys and defaults in docs/server.md).
//
// Strict on purpose: an unknown key, a wrong type or a value out of range stops start-up with a
// message naming the file, the key and the line, rather than running with a setting the operator
// did not mean. Relative paths are taken relative to the file's folder. Thread-safe (no state).

#include "server/app/ServerConfig.h"

#include <filesystem>
#include <string_view>

namespace quorrel::server::app {

// Applies the file's settings on top of `base`. Throws std::runtime_error on any error.
[[nodiscard]] ServerConfig loadConfigFile(const std::filesystem::path& file, ServerConfig base = {});

// Same, from TOML text (`origin` names it in messages; relative paths resolve against `baseDir`).
[[nodiscard]] ServerConfig parseConfig(std::string_view toml, std::string_view origin,
                                       const std::filesystem::path& baseDir, ServerConfig base = {});

// Parses "HOST:PORT" ("[::1]:9000" for IPv6). Throws std::runtime_error when malformed.
void parseListenAddress(std::string_view text, std::string& host, std::uint16_t& port);

// "rules" or "permissive"; anything else throws std::runtime_error naming `origin`.
[[nodiscard]] Access parseAccess(std::string_view text, std::string_view origin);

} // namespace quorrel::server::app
