/*
 * A thin public face over a shared DatabaseCore: calls are forwarded to it, its two signals are
 * passed on, and References are built with the same core.
 */
#include "platform/tree/Database.h"

#include "platform/tree/DatabaseCore.h"

namespace quorrel::tree {

Database::Database(const QUrl& serverUrl, ConnectionOptions options, QObject* parent)
    : QObject(parent), _core(std::make_shared<detail::DatabaseCore>(serverUrl, options))
{
    // Both signals are connected before start(), so no report from the first connection attempt
    // can be missed.
    connect(_core.get(), &detail::DatabaseCore::connectedChanged, this, &Database::connectedChanged);
    connect(_core.get(), &detail::DatabaseCore::authenticationFailed, this, &Database::authenticationFailed);
    _core->start();
}

Database::~Database() = default;

void Database::setIdToken(const QString& idToken) { _core->setIdToken(idToken); }

Reference Database::root() const { return Reference(_core, common::TreePath(), true); }

Reference Database::reference(const QString& path) const { return root().child(path); }

bool Database::isConnected() const { return _core->isConnected(); }

qint64 Database::serverTimeOffsetMs() const { return _core->serverTimeOffsetMs(); }

} // namespace quorrel::tree
