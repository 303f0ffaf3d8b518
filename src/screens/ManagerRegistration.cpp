// Registration of a new account; the person signs in after verifying the address.
#include "screens/Manager.h"

#include "backend/FirebaseController.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Detached.h"
#include "presentation/MessageController.h"
#include "screens/MainScreen.h"

#include <QScopeGuard>

using quorrel::ui::wording;

void Manager::RegisterNewUser(const QString& username, const QString& password)
{
    _register.clear();
    const auto attempt = ++_registerAttempt;
    _backendRegisterAttempt = _backend.RegisterNewUser(username.toStdString(), password.toStdString());
    userName = username;
    this->password = password;
    _screen.login->BtRegister->setBusy(true);
    quorrel::clock::startDetached(
        WaitRegisterUser(attempt), QStringLiteral("WaitRegisterUser"),
        NoticeOnFailure(wording("Manager", "No se ha podido completar el registro. Inténtalo de nuevo")));
}

QCoro::Task<> Manager::WaitRegisterUser(std::uint64_t attempt)
{
    // However the wait ends, its registration no longer runs, unless a newer one took its place.
    const auto over = qScopeGuard([this, attempt, alive = _lifetime.guard()] {
        if (alive.alive() && attempt == _registerAttempt)
            _screen.login->BtRegister->setBusy(false);
    });
    while (true) {
        co_await _clock.seconds(0.2, _lifetime, _registerChanged);
        if (attempt != _registerAttempt)
            co_return; // a newer attempt waits for its own outcome
        if (_register.ok()) {
            _messageController.PublishMessage(_register.text(),
                                              Controllers::MessageController::MessageType::Successfully);
            // The typed address and password stay, ready for the sign-in after verification.
            ChangePanelToLoginInfo();
            co_return;
        }
        if (_register.ko()) {
            _messageController.PublishMessage(_register.text(), Controllers::MessageController::MessageType::Error);
            co_return;
        }
    }
}
