/*
 * Drives the offline panel from two sources: the backend's connection signal and a single delayed
 * check started by the constructor. A reported loss shows the panel only after some connection has
 * been seen; until then the delayed check decides.
 */
#include "screens/ConnectionBar.h"

#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "platform/clock/Detached.h"
#include "presentation/ConnectionView.h"

namespace quorrel::screens {

ConnectionBar::ConnectionBar(presentation::ConnectionView& view, FirebaseController& backend, clock::Clock& clock)
    : _view(view), _backend(backend), _clock(clock)
{
    QObject::connect(&_backend, &FirebaseController::databaseConnectedChanged, &_listening,
                     [this](bool connected) { ConnectionChanged(connected); });
    // The signal reports changes only, so a connection that was already up must be read here;
    // otherwise its later loss would not show the panel.
    _everConnected = _backend.DatabaseConnected();
    clock::startDetached(WaitForTheFirstConnection(), QStringLiteral("WaitForTheFirstConnection"), [] {
        quorrel::log::warning("The bar will not say that the server is out of reach before a first connection");
    });
}

ConnectionBar::~ConnectionBar() { _lifetime.end(); }

QCoro::Task<> ConnectionBar::WaitForTheFirstConnection()
{
    co_await _clock.seconds(kFirstConnectionSeconds, _lifetime);
    // Asks for the present state, so a connection that came and dropped during the wait also
    // counts as missing.
    if (!_backend.DatabaseConnected()) {
        quorrel::log::warning("No connection to the database yet");
        _view.PanelOffline->setVisible(true);
    }
}

void ConnectionBar::ConnectionChanged(bool connected)
{
    if (connected) {
        _everConnected = true;
        _view.PanelOffline->setVisible(false);
        return;
    }
    // The database client logs the loss itself.
    if (_everConnected)
        _view.PanelOffline->setVisible(true);
}

} // namespace quorrel::screens
