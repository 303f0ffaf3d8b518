// The display-name entry a new account must pass, and the profile panel.
#include "screens/Manager.h"

#include "backend/FirebaseController.h"
#include "platform/clock/Clock.h"
#include "presentation/MessageController.h"
#include "screens/MainScreen.h"

void Manager::ShowDisplayNameEntry()
{
    _displayNameRequired = true;
    _screen.PanelDisplayName->setVisible(true);
    _screen.PanelInfoDisplayName->setVisible(false);
    _screen.PanelChangeDisplayName->setVisible(true);
    _screen.BtBackDisplayName->setVisible(false);
}

void Manager::ShowProfile()
{
    _displayNameRequired = false;
    _screen.PanelMenu->setVisible(false);
    _screen.PanelGroups->setVisible(false);
    _screen.PanelDisplayName->setVisible(true);
    _screen.PanelInfoDisplayName->setVisible(true);
    _screen.PanelChangeDisplayName->setVisible(false);
    _screen.TextEmail->setText(QString::fromStdString(_backend.userApp.Email));
    _screen.TextDisplayName->setText(QString::fromStdString(_backend.userApp.DisplayName));
    _screen.BtBackDisplayName->setVisible(true);
}

void Manager::AddDisplayName()
{
    // A name of blanks would show as no name at all in the groups and chats.
    const QString name = _screen.InputFieldDisplayName->text().trimmed();
    if (name.isEmpty()) {
        _messageController.PublishMessage(QStringLiteral("El NOMBRE NO PUEDE SER VACÍO"),
                                          Controllers::MessageController::MessageType::Error);
        return;
    }
    _backend.UpdateDisplayName(name.toStdString());
    FinishDisplayName(_displayNameRequired, ++_displayNameAttempt);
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
