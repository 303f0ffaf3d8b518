#pragma once
// The operator token: a random secret made at the server's first start and kept in the data
// folder ("operator-token", mode 0600). Whoever can read that file is the operator; the token
// bypasses the database rules (quorrelctl). There is never a built-in value.
// Thread-safe (no shared state); concurrent first starts on one folder are not supported.

#include <filesystem>
#include <string>

namespace quorrel::server::app {

inline constexpr const char* kOperatorTokenFile = "operator-token";

// Reads the token, creating the file first when it does not exist. Throws std::runtime_error when
// the file cannot be read or written, or is empty.
[[nodiscard]] std::string loadOrCreateOperatorToken(const std::filesystem::path& dataDir);

// Reads an existing token (for tools). Throws std::runtime_error when missing or unreadable.
[[nodiscard]] std::string readOperatorToken(const std::filesystem::path& dataDir);

} // namespace quorrel::server::app
