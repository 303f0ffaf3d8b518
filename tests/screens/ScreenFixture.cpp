/*
 * Builds the app around one screen, runs it against the embedded server and records each notice
 * the banner shows. The constructor prepares the parts that need no backend; createApp then adds
 * the backend and Manager, and startUp carries them to the first sign-in decision. Two kinds of
 * waiting keep real time and app time apart: driveUntil moves both, waitFor only real time, which
 * lets a test hold Manager inside one of its waits.
 */
#include "ScreenFixture.h"

#include "presentation/BuiltInThemes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QUuid>
#include <qcoro/qcorotask.h>

namespace quorrel::test {

namespace {
// Real milliseconds, the limit for each single wait and not for a whole test.
constexpr int kRealTimeoutMs = 15000;
}

ScreenFixture::ScreenFixture()
{
    preferences = preferences::PreferencesStore::atFile(folder.filePath("preferences.ini"));
    // A service of its own per test, so no test sees another's stored credentials.
    credentials = std::make_unique<platform::credentials::CredentialStore>(
        QStringLiteral("QuorrelScreenTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    themeManager = std::make_unique<ThemeManager>(presentation::builtInThemeCatalog(), *preferences);
    messageController = std::make_unique<Controllers::MessageController>(*screen.notice, clock);
    confirmationController = std::make_unique<ConfirmationController>(*screen.confirmation);
    // Every publication sets the text; a repeated text shows again only after the banner hid.
    auto record = [this] {
        // Hiding the panel also signals a visibility change; this check keeps it from being
        // recorded as a notice.
        if (screen.notice->PanelMessage->visible())
            notices.push_back({screen.notice->TextMessage->text(), screen.notice->PanelMessage->color()});
    };
    // Both signals are needed: a new text on a visible banner changes only the text, and the same
    // text shown again changes only the visibility.
    QObject::connect(screen.notice->TextMessage, &ui::Text::textChanged, record);
    QObject::connect(screen.notice->PanelMessage, &ui::Element::visibleChanged, record);
}

ScreenFixture::~ScreenFixture()
{
    // Manager holds a reference to the backend, so it has to go first. Both pointers may be null
    // when a test created no app.
    manager.reset();
    delete backend;
}

void ScreenFixture::createApp(bool startBackend)
{
    backend::BackendSettings settings;
    settings.serverUrl = QUrl(QString::fromStdString(server.url()));
    settings.dataFolder = folder.filePath("data").toStdString();
    // The backend gets the same service name as the fixture's store, so what one writes the other
    // can read.
    settings.credentialService = credentials->serviceName();
    backend = new FirebaseController(settings);
    backend->OnEnable();
    manager = std::make_unique<Manager>(Manager::Companions{screen, *backend, clock, *credentials, *themeManager,
                                                            *messageController, *confirmationController});
    if (startBackend)
        backend->Start();
    // Ends the first frame, so Manager's start-up routine is under way when this returns.
    clock.endFrame();
}

void ScreenFixture::startUp()
{
    createApp();
    waitFor([this] { return backend->ConnectionOK; }, "the backend to be ready");
    // Either log line will do: the first means a saved sign-in was found, the second that the
    // sign-in panel is shown. Reaching one needs the clock to move.
    driveUntil([this] { return logs.has("Tenemos guardados user && password") || logs.has("ShowLogin"); },
               "the start-up decision");
}

void ScreenFixture::driveUntil(const std::function<bool()>& done, const char* what)
{
    const QDeadlineTimer deadline(kRealTimeoutMs);
    while (!done()) {
        // A timeout returns from this function only; the calling test carries on with the failure
        // recorded.
        ASSERT_FALSE(deadline.hasExpired()) << "timed out waiting for " << what;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        clock.advance(0.1);
    }
}

void ScreenFixture::waitFor(const std::function<bool()>& done, const char* what)
{
    const QDeadlineTimer deadline(kRealTimeoutMs);
    while (!done()) {
        ASSERT_FALSE(deadline.hasExpired()) << "timed out waiting for " << what;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The clock stands still here, so a short real pause keeps the loop from spinning while
        // the network works.
        QThread::msleep(1);
    }
}

void ScreenFixture::typeCredentials(const QString& email, const QString& password)
{
    screen.login->EmailText->setText(email);
    screen.login->PasswordText->setText(password);
}

std::optional<QString> ScreenFixture::storedCredential(const QString& key)
{
    const auto result = QCoro::waitFor(credentials->read(key));
    // A failed read is reported as a test failure, so it can't be mistaken for a key with nothing
    // stored.
    if (const auto* error = std::get_if<platform::credentials::CredentialError>(&result)) {
        ADD_FAILURE() << "credential store: " << error->message.toStdString();
        return std::nullopt;
    }
    return std::get<std::optional<QString>>(result);
}

void ScreenFixture::storeCredential(const QString& key, const QString& value)
{
    const auto result = QCoro::waitFor(credentials->write(key, value));
    ASSERT_TRUE(std::holds_alternative<platform::credentials::Stored>(result)) << "credential store not writable";
}

bool ScreenFixture::noticeShown(const QString& text) const
{
    return std::any_of(notices.begin(), notices.end(), [&](const Notice& notice) { return notice.text == text; });
}

bool ScreenFixture::isHomeView() const
{
    // The groups panel alone isn't enough: the title, sign-in and profile panels must be hidden
    // too.
    return screen.home->PanelGroups->visible() && !screen.title->PanelTitle->visible()
        && !screen.login->PanelLogin->visible() && !screen.profile->PanelDisplayName->visible();
}

} // namespace quorrel::test
