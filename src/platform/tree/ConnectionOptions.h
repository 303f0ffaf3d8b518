#pragma once
// Tunables of the database connection. The defaults are what a phone app should use; tests
// shorten the waits so they never sleep through real ones.

#include <QString>

#include <chrono>

namespace quorrel::tree {

struct ConnectionOptions {
    // Database namespace sent as "ns" when the server URL does not carry one.
    QString databaseNamespace = QStringLiteral("quorrel");

    // Reconnect back-off: the first wait, its growth per attempt and its cap; it starts over
    // once a connection has stayed up for `backoffResetAfter`.
    std::chrono::milliseconds initialBackoff{1000};
    double backoffFactor = 1.3;
    std::chrono::milliseconds maxBackoff{std::chrono::minutes(5)};
    std::chrono::milliseconds backoffResetAfter{std::chrono::seconds(30)};

    // After this long without frames in either direction the client sends the keep-alive "0"
    // and a WebSocket ping; without any frame back within `deadPeerTimeout` it drops the socket
    // and reconnects.
    std::chrono::milliseconds keepAliveIdle{std::chrono::seconds(45)};
    std::chrono::milliseconds deadPeerTimeout{std::chrono::seconds(20)};

    // A read on a live connection that the server has not answered within `readTimeout` is asked
    // again, up to `readAttempts` askings in all; then it fails with "timeout". An answer to any
    // of the askings completes it.
    std::chrono::milliseconds readTimeout{std::chrono::seconds(15)};
    int readAttempts = 3;
};

} // namespace quorrel::tree
