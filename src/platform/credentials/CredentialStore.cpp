/*
 * Wraps QtKeychain's signal-based jobs as coroutines that return either a value or a
 * CredentialError. Each operation creates its own job, sets the key, awaits run() and then
 * translates the job's error code, so the operations share only the service name. The event loop
 * must keep running for a result to arrive.
 */
#include "platform/credentials/CredentialStore.h"

#include <QCoreApplication>
#include <QCoroSignal>

#include <qt6keychain/keychain.h>

#include <memory>

namespace quorrel::platform::credentials {

namespace {

// Runs a job to its end; the job is deleted when the caller's unique_ptr goes.
QCoro::Task<void> run(QKeychain::Job& job)
{
    // By default a QtKeychain job deletes itself once finished; the caller's unique_ptr would then
    // delete it a second time, and its error could not be read after the wait.
    job.setAutoDelete(false);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
}

CredentialError errorOf(const QKeychain::Job& job)
{
    return CredentialError{
        QCoreApplication::translate("Notices", "No se puede usar el almacén seguro de credenciales: %1")
            .arg(job.errorString())};
}

} // namespace

QString CredentialStore::serviceNameForProfile(const QString& profile)
{
    return profile.isEmpty() ? QStringLiteral("Quorrel") : QStringLiteral("Quorrel-") + profile;
}

CredentialStore::CredentialStore(QString serviceName, QObject* parent)
    : QObject(parent), _serviceName(std::move(serviceName))
{
}

QCoro::Task<CredentialResult<std::optional<QString>>> CredentialStore::read(QString key)
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(_serviceName);
    job->setKey(key);
    co_await run(*job);
    // Tested before the general error, so callers can tell a missing entry from a keychain that
    // failed.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::optional<QString>();
    if (job->error() != QKeychain::NoError)
        co_return errorOf(*job);
    co_return std::optional<QString>(job->textData());
}

QCoro::Task<CredentialResult<Stored>> CredentialStore::write(QString key, QString value)
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(_serviceName);
    job->setKey(key);
    job->setTextData(value);
    co_await run(*job);
    if (job->error() != QKeychain::NoError)
        co_return errorOf(*job);
    co_return Stored{};
}

QCoro::Task<CredentialResult<Stored>> CredentialStore::remove(QString key)
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(_serviceName);
    job->setKey(key);
    co_await run(*job);
    // EntryNotFound is let through, so a removal can be repeated.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        co_return errorOf(*job);
    co_return Stored{};
}

} // namespace quorrel::platform::credentials
