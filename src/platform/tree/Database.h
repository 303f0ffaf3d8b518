#pragma once
// The app's connection to the realtime tree database.
//
// One Database per app: it keeps one WebSocket to the server, reconnects by itself with
// back-off when the connection drops or the server restarts, authenticates with the current
// ID token (again after every change of it) and re-attaches every listener and re-sends every
// unacknowledged write after a reconnect. While disconnected, writes queue and reads and
// listeners wait; nothing is lost and nothing is reported twice.
//
// Threads: a Database and every Reference, Query and ListenerHandle made from it belong to the
// thread that created the Database (the main, Qt thread), which must run an event loop. All
// results, reports and signals arrive on that thread. None of these classes is thread-safe.

#include "platform/tree/ConnectionOptions.h"
#include "platform/tree/Reference.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace quorrel::tree {

namespace detail {
class DatabaseCore;
}

class Database : public QObject {
    Q_OBJECT
public:
    // `serverUrl` is the server's address: ws://, wss://, http:// or https:// with host and
    // port, optionally with "?ns=<namespace>". Connecting starts at once, unauthenticated until
    // setIdToken() gives a token.
    explicit Database(const QUrl& serverUrl, ConnectionOptions options = {}, QObject* parent = nullptr);
    // Pending operations fail with "closed"; References made from it stop working (their
    // operations fail with "closed", handles detach nothing).
    ~Database() override;

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The ID token to authenticate with: sent now if connected (the server handles it before
    // any later request) and after every reconnect. An empty token signs out ("unauth").
    // Calling it again with the same token does nothing.
    void setIdToken(const QString& idToken);

    [[nodiscard]] Reference root() const;
    // Same as root().child(path).
    [[nodiscard]] Reference reference(const QString& path) const;

    // True between a finished handshake and the next drop.
    [[nodiscard]] bool isConnected() const;
    // Server time minus local time in ms, from the last handshake (0 before the first).
    [[nodiscard]] qint64 serverTimeOffsetMs() const;

signals:
    void connectedChanged(bool connected);
    // The server refused the token (reply to auth) or revoked it later ("ac" push); `error`
    // carries its status and message. Give a fresh token with setIdToken().
    void authenticationFailed(const quorrel::tree::TreeError& error);

private:
    std::shared_ptr<detail::DatabaseCore> _core;
};

} // namespace quorrel::tree
