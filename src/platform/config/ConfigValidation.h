#pragma once
// Checks for single configuration values. Each returns why a value is unusable, or none.
// Pure functions, thread-safe.

#include <optional>
#include <string>

namespace quorrel::config {

using Check = std::optional<std::string> (*)(const std::string& value);

std::optional<std::string> CheckCipherKey(const std::string& value);
// Empty (no Google sign-in) or an OAuth web client id "<digits>-<id>.apps.googleusercontent.com".
std::optional<std::string> CheckGoogleClientId(const std::string& value);
// An http(s) address with a host.
std::optional<std::string> CheckWebAddress(const std::string& value);
std::optional<std::string> CheckOptionalWebAddress(const std::string& value);
// Empty or any absolute address (a store's own scheme such as market://).
std::optional<std::string> CheckAnyAddress(const std::string& value);
// Empty (embedded server) or an http(s)/ws(s) address with a host.
std::optional<std::string> CheckServerUrl(const std::string& value);
// A package identifier such as "org.example.app".
std::optional<std::string> CheckPackageId(const std::string& value);
// "debug", "info", "warning" or "error", in any case.
std::optional<std::string> CheckLogLevel(const std::string& value);
// Any single line of printable ASCII, or empty.
std::optional<std::string> CheckOptionalToken(const std::string& value);

} // namespace quorrel::config
