#pragma once
// The engine behind Database, Reference, Query and ListenerHandle (internal): routes requests,
// replies and pushes between the connection, the request queue and the listened copies.

#include "common/PushId.h"
#include "common/TreePath.h"
#include "platform/tree/ConnectionOptions.h"
#include "platform/tree/ListenRegistry.h"
#include "platform/tree/RequestQueue.h"
#include "platform/tree/TreeResult.h"
#include "platform/tree/WireConnection.h"

#include <nlohmann/json.hpp>

#include <QObject>
#include <QUrl>

#include <memory>
#include <optional>
#include <string>

namespace quorrel::tree::detail {

// Lives on the Database's thread; held by the Database, weakly by everything made from it.
class DatabaseCore : public QObject, public std::enable_shared_from_this<DatabaseCore> {
    Q_OBJECT
public:
    DatabaseCore(const QUrl& serverUrl, const ConnectionOptions& options);
    ~DatabaseCore() override;

    void start();
    void setIdToken(const QString& idToken);
    [[nodiscard]] bool isConnected() const { return _wire.isReady(); }
    [[nodiscard]] qint64 serverTimeOffsetMs() const { return _wire.serverTimeOffsetMs(); }
    [[nodiscard]] std::string nextPushKey();

    // Writes and reads, in issue order; the slot gets the server's reply.
    std::shared_ptr<ReplySlot> put(const common::TreePath& path, const nlohmann::json& value);
    std::shared_ptr<ReplySlot> compareAndSet(const common::TreePath& path, const nlohmann::json& value,
                                             const std::string& hash);
    std::shared_ptr<ReplySlot> merge(const common::TreePath& path, const nlohmann::json& changes);
    std::shared_ptr<ReplySlot> get(const common::TreePath& path, const nlohmann::json& query);

    // Child-added listeners.
    quint64 addListener(const common::TreePath& path, ListenRegistry::Listener listener);
    void removeListener(quint64 listenerId);
    [[nodiscard]] bool hasListener(quint64 listenerId) const { return _listens.isAttached(listenerId); }

    // Keeps a location listened without a listener (for a transaction) until released.
    void retainLocation(const common::TreePath& path);
    void releaseLocation(const common::TreePath& path);
    // Fulfilled once the location's copy is complete on the current connection.
    std::shared_ptr<ReplySlot> whenComplete(const common::TreePath& path) { return _listens.whenComplete(path); }
    [[nodiscard]] nlohmann::json copy(const common::TreePath& path) const { return _listens.copy(path); }
    [[nodiscard]] std::string copyHash(const common::TreePath& path) const { return _listens.copyHash(path); }

signals:
    void connectedChanged(bool connected);
    void authenticationFailed(const quorrel::tree::TreeError& error);

private:
    void handleReady();
    void handleLost();
    void handleData(const nlohmann::json& data);
    void handleReply(const nlohmann::json& data);
    void handlePush(const std::string& action, const nlohmann::json& body);
    void sendAuth();
    void sendListen(const ListenRegistry::WireListen& listen);
    void deliver(const std::vector<ChildReport>& reports);
    void fail(const std::vector<ListenErrorCallback>& callbacks, const TreeError& error);

    WireConnection _wire;
    RequestQueue _requests;
    ListenRegistry _listens;
    common::PushIdGenerator _pushIds;
    QString _idToken;
    quint64 _nextListenerId = 1;
};

} // namespace quorrel::tree::detail
