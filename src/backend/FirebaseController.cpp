/*
 * Starts and tears down the object behind the app's hosted services. Start runs a coroutine that
 * checks the backend and, if it is available, opens the sign-in client and the database, sets
 * ConnectionOK and raises FirebaseConnectionOK. Coroutine waits go through Guard, tied to
 * `_lifetime`, which the destructor ends before it releases anything else. The message cache loads
 * separately from construction on, and CacheReady lets coroutines wait for it.
 */
#include "backend/FirebaseController.h"

#include "cipher/EncryptionUtil.h"
#include "common/Log.h"
#include "platform/auth/AuthClient.h"
#include "platform/clock/Detached.h"
#include "platform/credentials/CredentialStore.h"
#include "platform/services/Analytics.h"
#include "platform/services/DependencyCheck.h"
#include "platform/tree/Database.h"

#include <QCoroSignal>
#include <QMetaObject>

#include <exception>
#include <string>

using quorrel::services::DependencyStatus;

FirebaseController* FirebaseController::inst = nullptr;

namespace {

// The sign-in service is plain HTTP on the same host and port as the database socket.
QUrl authServiceUrl(QUrl serverUrl)
{
    if (serverUrl.scheme() == u"ws")
        serverUrl.setScheme(QStringLiteral("http"));
    else if (serverUrl.scheme() == u"wss")
        serverUrl.setScheme(QStringLiteral("https"));
    serverUrl.setPath(QString());
    serverUrl.setQuery(QString());
    return serverUrl;
}

} // namespace

// `settings` is moved from first, so the later initializers read `_settings`. This relies on
// `_settings` being declared before the members built from it.
FirebaseController::FirebaseController(quorrel::backend::BackendSettings settings, QObject* parent)
    : QObject(parent), _settings(std::move(settings)),
      _cacheMessages(std::make_unique<CacheMessages>(_settings.dataFolder)),
      _unreadMarks(std::make_unique<UnreadMarks>(_settings.dataFolder)), _googleWebAPI(_settings.google.clientId)
{
    // The cipher key is process-wide; an installation configures it with its backend.
    if (!_settings.cipherKey.empty())
        EncryptionUtil::SetKey(_settings.cipherKey);
    _googleSignInConfiguration = _settings.google;
    _googleSignInConfiguration.clientId = _googleWebAPI;
    // The queued call emits the signal from this object's event loop, whichever thread runs the
    // callback, and not before the constructor has returned.
    _cacheMessages->WhenLoaded([this] {
        QMetaObject::invokeMethod(
            this, [this] { emit cacheLoaded(); }, Qt::QueuedConnection);
    });
}

QCoro::Task<bool> FirebaseController::CacheReady()
{
    // The signal comes once, so waiting for it after the load would not resume until destruction.
    // The flag is tested first for that reason.
    if (!_cacheMessages->IsLoaded())
        co_await qCoro(this, &FirebaseController::cacheLoaded);
    co_return true;
}

FirebaseController::~FirebaseController()
{
    // First, so that coroutines resumed by the closing connection unwind instead of running on.
    _lifetime.end();
    if (inst == this)
        inst = nullptr;
    // The followed groups go while the database still exists.
    _followedGroups.reset();
    _database.reset();
    // Whatever still waits for the cache's file unwinds now (its guard sees the object gone).
    emit cacheLoaded();
}

void FirebaseController::OnEnable()
{
    if (inst != nullptr && inst != this) {
        // Deletion waits for the event loop, so the caller may still be inside a method of this
        // object when it returns.
        deleteLater();
        return;
    }
    inst = this;
}

void FirebaseController::OnDisable()
{
    if (inst == this)
        inst = nullptr;
}

void FirebaseController::Start()
{
    // A throw ends the start-up with its error line; the services then stay down, as for any
    // status other than available, and the person is told.
    quorrel::clock::startDetached(StartFirebaseController(), QStringLiteral("StartFirebaseController"),
                                  NoticeOnFailure("No se ha podido conectar con el servidor"));
}

std::function<void()> FirebaseController::NoticeOnFailure(std::string text) const
{
    // The action may run after this object is gone, so it tests `alive` before it reads a member
    // through `this`.
    return [this, alive = _lifetime.watch(), text = std::move(text)] {
        if (!alive.expired())
            quorrel::backend::raise(_messageController, text);
    };
}

QCoro::Task<> FirebaseController::StartFirebaseController()
{
    quorrel::log::debug("Stat Firebase Controller");
    const DependencyStatus status = co_await Guard(quorrel::services::checkDependencies(_settings.serverUrl));
    const std::string statusName(quorrel::services::dependencyStatusName(status));
    quorrel::log::debug("RESULT:" + statusName);
    if (status != DependencyStatus::Available) {
        quorrel::log::error("Could not resolve all Firebase dependencies: " + statusName);
    } else {
        try {
            OpenServices();
            // Set before the callback is raised, so that a handler starting an operation at once
            // already passes servicesReady().
            ConnectionOK = true;
            quorrel::backend::raise(FirebaseConnectionOK);
        } catch (const std::exception& exception) {
            // An exception from OpenServices ends here: ConnectionOK stays false and the analytics
            // call below still runs.
            quorrel::log::debug(std::string("StartFirebaseController Exception:") + exception.what());
        }
    }
    quorrel::services::Analytics::SetAnalyticsCollectionEnabled(true);
}

bool FirebaseController::DatabaseConnected() const { return _database && _database->isConnected(); }

void FirebaseController::OpenServices()
{
    auth = std::make_unique<quorrel::platform::auth::AuthClient>(authServiceUrl(_settings.serverUrl), _settings.apiKey);
    _database = std::make_unique<quorrel::tree::Database>(_settings.serverUrl, _settings.connection);
    // The database accepts requests under the signed-in account's current token.
    connect(auth.get(), &quorrel::platform::auth::AuthClient::idTokenChanged, _database.get(),
            &quorrel::tree::Database::setIdToken);
    connect(_database.get(), &quorrel::tree::Database::connectedChanged, this,
            &FirebaseController::databaseConnectedChanged);
    reference = _database->root();
    if (_settings.credentialStore) {
        // A store from the settings is only borrowed and must outlive its use here; otherwise
        // `_ownCredentials` owns the one `_credentials` points to.
        _credentials = _settings.credentialStore;
    } else {
        _ownCredentials =
            std::make_unique<quorrel::platform::credentials::CredentialStore>(_settings.credentialService);
        _credentials = _ownCredentials.get();
    }
    _googleSignIn = std::make_unique<quorrel::platform::google::GoogleSignIn>(_googleSignInConfiguration);
    if (_settings.googleBrowser)
        _googleSignIn->setBrowserOpener(_settings.googleBrowser);
}
