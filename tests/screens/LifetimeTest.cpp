// Destroying Manager in the middle of each of its routines: nothing resumes into it, no listener
// runs it, and the screen stays as it was. Run under the sanitizer build as well, where a resume
// into the destroyed controller is a heap-use-after-free.
#include "ScreenFixture.h"

#include "platform/ui/View.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaProperty>

#include <map>

namespace quorrel::test {
namespace {

// Each test brings Manager to a different waiting point and then destroys it there. The screen,
// the backend and the clock belong to the fixture and outlive Manager, so a late result or an
// ended wait still has something to act on and would show up as a change.
class LifetimeTest : public ScreenFixture {
protected:
    // Every element's visibility and text, to see that nothing changed once Manager is gone.
    [[nodiscard]] std::map<QString, QString> screenState() const
    {
        // Keyed by object name, so if two elements share a name only the one visited last is
        // compared.
        std::map<QString, QString> state;
        const QMetaObject* meta = screen.metaObject();
        // Starting after QObject's own properties skips objectName. A property that doesn't hold a
        // QObject pointer reads as null and is passed over.
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
            if (auto* view = meta->property(i).read(&screen).value<QObject*>())
                for (ui::Element* element : ui::viewElements(*view)) {
                    const auto* text = qobject_cast<ui::Text*>(element);
                    state[element->objectName()] =
                        QString::number(element->visible()) + (text ? QStringLiteral("|") + text->text() : QString());
                }
        return state;
    }

    // Destroys Manager, then lets real time (the backend, D-Bus) and the clock run on.
    void destroyManagerAndRunOn()
    {
        // Both snapshots come before the reset, so a change made by the destructor itself fails
        // the comparison too.
        const auto before = screenState();
        const std::size_t noticesBefore = notices.size();
        manager.reset();
        // The 600 ms are real time, while each pass adds 0.25 s to the test clock: eight passes
        // already cover a 2 s poll.
        const QDeadlineTimer deadline(600);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            clock.advance(0.25);
        }
        EXPECT_EQ(screenState(), before);
        EXPECT_EQ(notices.size(), noticesBefore);
        for (const auto& line : logs.lines())
            EXPECT_NE(line.level, log::Level::Error) << line.text;
        EXPECT_EQ(clock.pending(), 0u) << "every wait of the destroyed controller has ended";
    }
};

TEST_F(LifetimeTest, BeforeItsFirstFrame)
{
    // Built by hand instead of through createApp, which would end the first frame. This backend is
    // neither enabled nor started.
    backend = new FirebaseController(backend::BackendSettings{});
    manager = std::make_unique<Manager>(Manager::Companions{screen, *backend, clock, *credentials, *themeManager,
                                                            *messageController, *confirmationController});
    destroyManagerAndRunOn();
}

TEST_F(LifetimeTest, WhileWaitingForTheBackend)
{
    // The backend is enabled but not started, so Manager is still waiting for it after a second of
    // clock time.
    createApp(false);
    clock.advance(1);
    destroyManagerAndRunOn();
}

TEST_F(LifetimeTest, WhileReadingTheStoredCredentials)
{
    createApp();
    waitFor([this] { return backend->ConnectionOK; }, "the backend to be ready");
    clock.advance(0.2); // InitializeUI starts its reads from the credential store
    destroyManagerAndRunOn();
    // The sign-in panel must not open from a credential read that finishes after Manager is gone.
    EXPECT_FALSE(screen.login->PanelLogin->visible());
}

TEST_F(LifetimeTest, WhileWaitingForTheSignInOutcome)
{
    startUp();
    (void)server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
    typeCredentials("ana@example.com", "secreto1");
    screen.login->BtLogin->click();
    // waitFor leaves the clock alone, so the outcome has arrived but Manager's own wait has not
    // yet ended to look at it. driveUntil could carry it past that point.
    waitFor([this] { return logs.has("LoginOK"); }, "the outcome");
    destroyManagerAndRunOn();
}

TEST_F(LifetimeTest, WhileWaitingForTheRegistrationOutcome)
{
    startUp();
    screen.login->BtLinkToRegister->click();
    typeCredentials("nueva@example.com", "secreto1");
    screen.login->BtRegister->click();
    // Nothing is awaited after the click, so the server's answer arrives while there is no
    // Manager.
    destroyManagerAndRunOn();
}

TEST_F(LifetimeTest, WhileTheNewNameSettles)
{
    startUp();
    (void)server.createVerifiedAccount("nuevo@example.com", "secreto3");
    typeCredentials("nuevo@example.com", "secreto3");
    screen.login->BtLogin->click();
    waitFor([this] { return logs.has("LoginOK"); }, "the outcome");
    // Two seconds let the poll see the outcome. The account was created without a name, which
    // leads to the name panel.
    clock.advance(2);
    ASSERT_TRUE(screen.profile->PanelDisplayName->visible());
    screen.profile->InputFieldDisplayName->setText("Nuevo");
    screen.profile->BtAddDisplayName->click();
    destroyManagerAndRunOn();
}

TEST_F(LifetimeTest, ItsButtonsDoNothingOnceItIsGone)
{
    startUp();
    manager.reset();
    const auto before = screenState();
    for (ui::Button* button :
         {screen.login->BtLogin, screen.login->BtRegister, screen.login->BtLoginGoogle, screen.login->BtLinkToRegister,
          screen.home->BtMenu, screen.home->BtProfile, screen.profile->BtAddDisplayName,
          screen.profile->BtBackDisplayName, screen.profile->BtChangeDisplayName, screen.later->BtBackContacts}) {
        // The click comes first, to show that it has no effect; the listener count then shows that
        // Manager disconnected itself and left nothing behind.
        button->click();
        EXPECT_EQ(button->listenerCount(), 0u) << button->objectName().toStdString();
    }
    clock.advance(5);
    EXPECT_EQ(screenState(), before);
}

} // namespace
} // namespace quorrel::test
