#pragma once
// The quorrel program put together: the server it talks to (its own embedded one unless another is
// configured), the backend, the screen controllers, the themes and the QML window.
//
// Members are declared in start order and destroyed in reverse: the window and its QML engine go
// before the main screen they bind to, the controllers before the clock they wait on, and the
// embedded server last, after the backend has closed its connection. Main thread only.

#include "CommandLine.h"
#include "automation/AutomationChannel.h"
#include "editor/GroupEditor.h"
#include "messaging/cache/ShownReminders.h"
#include "messaging/chat/ChatHandler.h"
#include "platform/audio/AudioThread.h"
#include "platform/audio/QtMicrophone.h"
#include "platform/clock/MainLoopClock.h"
#include "platform/config/AppConfig.h"
#include "platform/credentials/CredentialStore.h"
#include "platform/notifications/FreedesktopNotifications.h"
#include "platform/preferences/PreferencesStore.h"
#include "presentation/ConfirmationController.h"
#include "presentation/LanguageManager.h"
#include "presentation/MessageController.h"
#include "presentation/ThemeManager.h"
#include "presentation/ThemedScreen.h"
#include "presentation/help/HelpManager.h"
#include "screens/ConnectionBar.h"
#include "screens/MainScreen.h"
#include "screens/Manager.h"
#include "screens/alerts/ActivityAlerts.h"
#include "screens/exchange/ExclusionsController.h"
#include "screens/exchange/PreviousEditionLine.h"
#include "screens/settings/SettingsController.h"
#include "screens/wishlist/WishListController.h"
#include "server/app/EmbeddedServer.h"
#include "voice/playback/VoicePlayer.h"
#include "voice/recorder/AudioRecorderController.h"
#include "voice/recorder/RecordingImageAnimator.h"

#include <QQmlApplicationEngine>
#include <QUrl>

#include <memory>

class FirebaseController;
class QQuickWindow;

namespace quorrel::app {

class QuorrelApp {
public:
    // Starts the embedded server when `config` names no server; throws std::runtime_error when it
    // cannot start.
    QuorrelApp(const AppOptions& options, const config::AppConfig& config);
    ~QuorrelApp();
    QuorrelApp(const QuorrelApp&) = delete;
    QuorrelApp& operator=(const QuorrelApp&) = delete;

    // The embedded server, or null when another server is used.
    [[nodiscard]] const server::app::EmbeddedServer* embeddedServer() const { return _server.get(); }
    [[nodiscard]] const QUrl& serverUrl() const { return _serverUrl; }

    // Opens the window and starts the backend; false when the design could not be loaded or the
    // automation channel could not listen (both logged).
    [[nodiscard]] bool open(const QString& automationSocket);

private:
    // A click on a notification: the group's screen, and its chat when it names one, in front.
    void OpenFromNotification(const Group& group, const std::optional<Chat>& chat);

    std::unique_ptr<server::app::EmbeddedServer> _server;
    QUrl _serverUrl;
    clock::MainLoopClock _clock;
    preferences::PreferencesStore _preferences;
    presentation::LanguageManager _language;
    platform::credentials::CredentialStore _credentials;
    MainScreen _screen;
    ThemeManager _themes;
    Controllers::MessageController _messages;
    ConfirmationController _confirmations;
    FirebaseController* _backend = nullptr; // deleted by the destructor, after Manager
    std::unique_ptr<Manager> _manager;
    std::unique_ptr<screens::ConnectionBar> _connectionBar;
    std::unique_ptr<editor::GroupEditor> _editor;
    std::unique_ptr<screens::ExclusionsController> _exclusions;
    std::unique_ptr<screens::PreviousEditionLine> _previousEdition;
    std::unique_ptr<presentation::HelpManager> _help;
    std::unique_ptr<settings::SettingsController> _settings;
    std::unique_ptr<wishlist::WishListController> _wishLists;
    // Desktop notifications of arriving messages and the date reminders.
    platform::notifications::FreedesktopNotifications _desktopNotifications;
    std::unique_ptr<ShownReminders> _shownReminders;
    std::unique_ptr<screens::ActivityAlerts> _alerts;
    std::unique_ptr<ChatHandler> _chat;
    // The voice recorder and the shared player; the audio thread outlives both.
    audio::AudioThread _audioThread;
    std::unique_ptr<audio::QtMicrophone> _microphone;
    std::unique_ptr<voice::VoicePlayer> _player;
    std::unique_ptr<AudioRecorderController> _recorder;
    std::unique_ptr<RecordingImageAnimator> _recordingAnimator;
    std::unique_ptr<presentation::ThemedScreen> _themedScreen;
    QQmlApplicationEngine _engine;
    QQuickWindow* _window = nullptr; // the engine's
    std::unique_ptr<AutomationChannel> _automation;
};

} // namespace quorrel::app
