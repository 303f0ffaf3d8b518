#pragma once
// Shows the bar "Sin conexión. Se enviará al volver la conexión" while the database client is
// disconnected: from the moment a connection it had drops, or when none has come in the run's
// first seconds (the server out of reach from the start); it leaves as the connection comes back.
// What is written meanwhile waits in the client and goes out then.
//
// Main thread only.

#include "platform/clock/Clock.h"
#include "platform/clock/Lifetime.h"

#include <QCoroTask>
#include <QObject>

class FirebaseController;

namespace quorrel::presentation {
class ConnectionView;
}

namespace quorrel::screens {

class ConnectionBar {
public:
    // How long the first connection may take before the bar says it is missing.
    static constexpr double kFirstConnectionSeconds = 5;

    ConnectionBar(presentation::ConnectionView& view, FirebaseController& backend, clock::Clock& clock);
    ~ConnectionBar();
    ConnectionBar(const ConnectionBar&) = delete;
    ConnectionBar& operator=(const ConnectionBar&) = delete;

private:
    [[nodiscard]] QCoro::Task<> WaitForTheFirstConnection();
    void ConnectionChanged(bool connected);

    presentation::ConnectionView& _view;
    FirebaseController& _backend;
    clock::Clock& _clock;
    bool _everConnected = false;
    QObject _listening; // the connection signal's context: it goes with this object
    clock::Lifetime _lifetime;
};

} // namespace quorrel::screens
