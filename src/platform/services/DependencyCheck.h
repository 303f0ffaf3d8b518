#pragma once
// The start-up check that the configured backend is usable: the configuration names a server
// address we can speak to, and that server answers its health probe.
//
// Thread-safety: create and await on the thread that owns the Qt event loop (the main loop).

#include <QString>
#include <QUrl>

#include <chrono>
#include <string_view>

#include <QCoro/QCoroTask>

namespace quorrel::services {

/// Outcome of the check; each has a stable name for the log.
enum class DependencyStatus {
    Available,          ///< configuration valid and the server answered its probe
    UnavailableInvalid, ///< the configured address is not a usable server address
    UnavailableMissing, ///< nothing answered at that address (refused, unknown host, timeout)
    UnavailableOther,   ///< something answered, but not a healthy server
};

/// "Available", "UnavailableInvalid", "UnavailableMissing" or "UnavailableOther".
[[nodiscard]] std::string_view dependencyStatusName(DependencyStatus status);

/// Whether `serverUrl` is an address the app can connect to (http/https/ws/wss with a host).
[[nodiscard]] bool isUsableServerUrl(const QUrl& serverUrl);

/// Checks the configuration and probes `<serverUrl>/health` once, giving up after `timeout`.
/// Never throws; every problem becomes a status.
[[nodiscard]] QCoro::Task<DependencyStatus>
checkDependencies(QUrl serverUrl, std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace quorrel::services
