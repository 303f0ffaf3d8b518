/*
 * Builds the running program from its parts, wires them together and takes them down again. The
 * constructor starts or picks the server, applies the stored language, creates the backend and
 * then the controllers, which borrow each other by reference and call back through lambdas. open()
 * then loads the window and starts the backend, so it must follow construction. Since the parts
 * hold plain references and pointers to one another, the order of creation and the explicit order
 * in the destructor both matter.
 */
#include "QuorrelApp.h"

#include "ProfileFolders.h"
#include "backend/BackendSettings.h"
#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "platform/audio/QtSpeaker.h"
#include "platform/ui/Wording.h"
#include "presentation/BuiltInThemes.h"
#include "qml/Design.h"

#include <QQuickWindow>

#include <fstream>

namespace quorrel::app {

namespace {

// The port of the last run, kept so that a second person's window, and the links of verification
// mails already sent, still reach the server after a restart.
std::filesystem::path lastPortFile(const std::filesystem::path& serverFolder) { return serverFolder / "last-port"; }

// Returns 0 for "no usable port": the file is missing, holds no number, or the number is out of
// range. For example, 70000 is read without trouble but fails the upper bound, so 0 comes back.
std::uint16_t readLastPort(const std::filesystem::path& serverFolder)
{
    std::ifstream in(lastPortFile(serverFolder));
    unsigned port = 0;
    if (in >> port && port > 0 && port <= 65535)
        return static_cast<std::uint16_t>(port);
    return 0;
}

// Replaces the file's old content. A failure seen here costs a warning and not the start, since
// the port is just a convenience for the next run.
void writeLastPort(const std::filesystem::path& serverFolder, std::uint16_t port)
{
    std::ofstream out(lastPortFile(serverFolder), std::ios::trunc);
    out << port << '\n';
    if (!out)
        log::warning("Cannot keep the embedded server's port in " + lastPortFile(serverFolder).string());
}

// Returns null when a server is configured. Otherwise it tries the port of the last run, then a
// free one: if 5123 is stored but taken, the first attempt throws, the second picks another port,
// and that one is stored for next time.
std::unique_ptr<server::app::EmbeddedServer> startEmbeddedServerIfNeeded(const config::AppConfig& config)
{
    if (!config.serverUrl.empty())
        return nullptr;
    const auto folder = embeddedServerFolder(config.dataFolder);
    std::unique_ptr<server::app::EmbeddedServer> server;
    if (const auto lastPort = readLastPort(folder); lastPort != 0) {
        // Whatever goes wrong with the old port is caught, because a second attempt follows.
        try {
            server = std::make_unique<server::app::EmbeddedServer>(folder, lastPort);
        } catch (const std::exception& error) {
            log::info("Port " + std::to_string(lastPort) + " of the last run is not usable (" + error.what()
                      + "); taking a free one");
        }
    }
    // Outside the try on purpose: when this attempt fails too, the exception leaves the QuorrelApp
    // constructor, as there is no server to talk to.
    if (!server)
        server = std::make_unique<server::app::EmbeddedServer>(folder);
    writeLastPort(folder, server->port());
    return server;
}

} // namespace

// Members are initialised in the order the header declares them, not the order written here.
// _serverUrl reads _server, and several later members take references to _preferences, _screen and
// _clock, so moving a declaration can hand out something not yet built.
QuorrelApp::QuorrelApp(const AppOptions& options, const config::AppConfig& config)
    : _server(startEmbeddedServerIfNeeded(config)),
      _serverUrl(QString::fromStdString(_server ? _server->url() : config.serverUrl)), _preferences(options.profile),
      _language(_preferences),
      _credentials(platform::credentials::CredentialStore::serviceNameForProfile(options.profile)),
      _themes(presentation::builtInThemeCatalog(), _preferences), _messages(*_screen.notice, _clock),
      _confirmations(*_screen.confirmation),
      _desktopNotifications(QStringLiteral("Quorrel"), QStringLiteral("quorrel")),
      _shownReminders(std::make_unique<ShownReminders>(config.dataFolder))
{
    // The views were made in Spanish; the stored language shows from the first frame.
    _language.ApplyStoredLanguage();
    ui::retranslateElements(_screen);
    // Connected after the stored language is applied, so the handler serves later changes; the
    // first translation is the direct call above.
    QObject::connect(&_language, &presentation::LanguageManager::languageChanged, &_language,
                     [this] { design::retranslate(_engine, _screen); });
    // One owner of the credential store: the app's, which both Manager and the backend use.
    auto settings = backend::BackendSettings::FromConfig(config, _serverUrl, options.profile);
    // A borrowed pointer: _credentials is a member, so it is still there when the destructor body
    // deletes the backend.
    settings.credentialStore = &_credentials;
    _backend = new FirebaseController(std::move(settings));
    _backend->OnEnable();
    _backend->SetErrorNotice([this](const std::string& text) {
        _messages.PublishMessage(QString::fromStdString(text), Controllers::MessageController::MessageType::Error);
    });
    // Manager applies the stored theme before the themed elements take their first colours.
    _manager = std::make_unique<Manager>(
        Manager::Companions{_screen, *_backend, _clock, _credentials, _themes, _messages, _confirmations});
    _chat = std::make_unique<ChatHandler>(ChatHandler::Companions{*_screen.chat, *_backend, _clock, _messages});
    // Manager is built first and gets the chat handler afterwards as a plain pointer; the
    // destructor therefore ends Manager before _chat.
    _manager->SetChatHandler(_chat.get());
    _connectionBar = std::make_unique<screens::ConnectionBar>(*_screen.connection, *_backend, _clock);
    _microphone = std::make_unique<audio::QtMicrophone>(_audioThread);
    _player = std::make_unique<voice::VoicePlayer>(
        _audioThread, [] { return std::make_unique<audio::QtSpeaker>(); }, voice::BreathingClip());
    QObject::connect(_player.get(), &voice::VoicePlayer::failed,
                     [](const QString& reason) { log::error("Voice playback failed: " + reason.toStdString()); });
    _recorder = std::make_unique<AudioRecorderController>(AudioRecorderController::Companions{
        *_screen.recorder, *_chat, *_screen.chat, *_player, *_microphone, _clock, _messages});
    _recordingAnimator = std::make_unique<RecordingImageAnimator>(*_screen.recorder->ImageAnimator, *_recorder);
    _help = std::make_unique<presentation::HelpManager>(
        *_screen.help, [this] { _manager->ActiveUI(); }, _themes, Manager::OnClickedTheme, _clock);
    _settings = std::make_unique<settings::SettingsController>(settings::SettingsController::Companions{
        *_screen.settings, *_screen.info, *_screen.home, _themes, Manager::OnClickedTheme, _preferences, _language,
        _messages, *_help, _clock, [this] { _manager->ActiveUI(); }, config.links});
    _wishLists = std::make_unique<wishlist::WishListController>(
        wishlist::WishListController::Companions{*_screen.wishList, *_manager, *_backend, _messages});
    _alerts = std::make_unique<screens::ActivityAlerts>(screens::ActivityAlerts::Companions{
        *_backend, _desktopNotifications, _preferences, *_shownReminders, _messages, _clock,
        [this](const std::string& idChat) {
            // True when this chat is in front of the user: the window is active, the message panel
            // is showing and the current chat has the same id. Before open() sets _window the
            // answer is false.
            const auto& shown = _chat->CurrentChat();
            return _window && _window->isActive() && _screen.chat->PanelMessages->visible() && shown
                && shown->IdChat == idChat;
        },
        [this](const Group& group, const std::optional<Chat>& chat) { OpenFromNotification(group, chat); }});
    // Set once _settings and _alerts exist, since the callback uses both without a null check.
    _manager->GroupsShown = [this] {
        _settings->GroupsShown();
        _alerts->Start();
    };
    // Chains instead of replacing: the capture moves out the handler already installed before the
    // new one is assigned, and the new one calls it first. A plain assignment would silently drop
    // it.
    _manager->ChatOpened = [this, previous = std::move(_manager->ChatOpened)](const Chat& chat) {
        if (previous)
            previous(chat);
        _alerts->ChatOpened(chat.IdChat);
    };
    std::vector<Beans::PhoneContact> contacts;
    for (const auto& contact : config.contacts)
        contacts.push_back({contact.name, contact.phoneNumber});
    _editor = std::make_unique<editor::GroupEditor>(
        editor::GroupEditor::Companions{_screen, *_manager, *_backend, _clock, _messages}, std::move(contacts),
        config.links.latestPackage);
    _exclusions = std::make_unique<screens::ExclusionsController>(
        screens::ExclusionsController::Companions{_screen, *_manager, *_backend, _messages});
    _previousEdition = std::make_unique<screens::PreviousEditionLine>(_screen, *_manager, *_backend);
    _themedScreen =
        std::make_unique<presentation::ThemedScreen>(_screen.design(), _themes, Manager::OnClickedTheme, _clock);
}

// The default reverse order would not do: _chat is declared after _manager and would go first,
// while Manager still holds its pointer. So borrowers are reset before what they borrow: the
// animator before the recorder, the recorder before player, microphone and chat, the settings
// before the help. The embedded server, a member, outlives the deleted backend.
QuorrelApp::~QuorrelApp()
{
    _automation.reset();
    _alerts.reset();
    _wishLists.reset();
    _settings.reset();
    _help.reset();
    _editor.reset();
    _connectionBar.reset();
    _manager.reset();
    _recordingAnimator.reset();
    _recorder.reset();
    _player.reset();
    _microphone.reset();
    _chat.reset();
    delete _backend;
}

// The channel is created after the design is loaded because it walks the window's items, and it
// watches notices before it listens. The backend starts last, so its first effects reach a loaded
// window and an attached channel; a false return leaves it unstarted.
bool QuorrelApp::open(const QString& automationSocket)
{
    QQuickWindow* window = design::loadMainWindow(_engine, _screen);
    if (!window)
        return false;
    _window = window;
    // The width is passed in physical pixels: 400 wide at a ratio of 1.5 gives 600.
    _themedScreen->Start(static_cast<int>(window->width() * window->devicePixelRatio()));
    if (!automationSocket.isEmpty()) {
        _automation = std::make_unique<AutomationChannel>(*window);
        _automation->watchNotices(_messages);
        if (!_automation->listen(automationSocket))
            return false;
    }
    _backend->Start();
    return true;
}

// Goes through the same Manager calls as a user's clicks, in that order: main screen, group, then
// chat. Archived groups have a click handler of their own.
void QuorrelApp::OpenFromNotification(const Group& group, const std::optional<Chat>& chat)
{
    _manager->ActiveUI();
    if (group.State == Group::GroupType::archivado)
        _manager->ClickStoredGroup(group);
    else
        _manager->ClickGroup(group);
    if (chat)
        _manager->ClickChat(*chat);
    // Showing comes first, as a hidden window cannot be raised or activated.
    if (_window) {
        _window->show();
        _window->raise();
        _window->requestActivate();
    }
}

} // namespace quorrel::app
