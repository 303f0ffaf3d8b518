// The display-name entry a new account must pass, and the profile panel.
#include "screens/Manager.h"

#include "backend/FirebaseController.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Detached.h"
#include "presentation/MessageController.h"
#include "screens/MainScreen.h"

void Manager::ShowDisplayNameEntry()
{
    _displayNameRequired = true;
    _screen.profile->PanelDisplayName->setVisible(true);
    _screen.profile->PanelInfoDisplayName->setVisible(false);
    _screen.profile->PanelChangeDisplayName->setVisible(true);
    _screen.profile->BtBackDisplayName->setVisible(false);
}

void Manager::ShowProfile()
{
    _displayNameRequired = false;
    _screen.home->PanelMenu->setVisible(false);
    _screen.home->PanelGroups->setVisible(false);
    _screen.profile->PanelDisplayName->setVisible(true);
    _screen.profile->PanelInfoDisplayName->setVisible(true);
    _screen.profile->PanelChangeDisplayName->setVisible(false);
    _screen.profile->TextEmail->setText(QString::fromStdString(_backend.userApp.Email));
    _screen.profile->TextDisplayName->setText(QString::fromStdString(_backend.userApp.DisplayName));
    _screen.profile->BtBackDisplayName->setVisible(true);
}

void Manager::AddDisplayName()
{
    // A name of blanks would show as no name at all in the groups and chats; any other name is
    // stored as typed, blanks around it included.
    const QString name = _screen.profile->InputFieldDisplayName->text();
    if (name.trimmed().isEmpty()) {
        _messageController.PublishMessage(QStringLiteral("El NOMBRE NO PUEDE SER VACÍO"),
                                          Controllers::MessageController::MessageType::Error);
        return;
    }
    _backend.UpdateDisplayName(name.toStdString());
    quorrel::clock::startDetached(FinishDisplayName(_displayNameRequired, ++_displayNameAttempt),
                                  QStringLiteral("FinishDisplayName"));
}

QCoro::Task<> Manager::FinishDisplayName(bool nameWasMissing, std::uint64_t attempt)
{
    // The update is not waited for; a failed one is logged by the backend.
    co_await _clock.seconds(1, _lifetime);
    if (attempt != _displayNameAttempt) co_return; // a second click leads on by itself
    if (nameWasMissing) {
        _displayNameRequired = false;
        ShowGroups();
    } else {
        ActiveUI();
    }
}
