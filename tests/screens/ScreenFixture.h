#pragma once
// A whole main screen for screen tests: a real embedded server, the real backend object, the UI
// model, the notice banner, the theme manager and Manager, driven by a TestClock.
//
// Network results arrive through the Qt event loop in real time; the app's own waits (0.2 s and
// 2 s polls, the 1 s name routine, the 1.5 s banner) only pass when the test advances the clock.

#include "TestServer.h"
#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "platform/clock/TestClock.h"
#include "platform/credentials/CredentialStore.h"
#include "platform/preferences/PreferencesStore.h"
#include "presentation/ConfirmationController.h"
#include "presentation/MessageController.h"
#include "presentation/ThemeManager.h"
#include "screens/MainScreen.h"
#include "screens/Manager.h"

#include <QColor>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorrel::test {

// One notice as the banner showed it.
struct Notice {
    QString text;
    QColor background;
};

class ScreenFixture : public testing::Test {
protected:
    ScreenFixture();
    ~ScreenFixture() override;

    // Creates the backend and Manager (and starts the backend unless told not to); runs the first
    // frame. Stored credentials, if any, must be written before.
    void createApp(bool startBackend = true);
    // Lets the backend become ready and Manager reach the sign-in panel or the saved sign-in.
    void startUp();

    // Processes events and advances the clock in 0.1 s steps until `done` holds; fails the test
    // after 15 real seconds.
    void driveUntil(const std::function<bool()>& done, const char* what);
    // Processes events (real time) without moving the clock, until `done` or 15 s.
    void waitFor(const std::function<bool()>& done, const char* what);

    void typeCredentials(const QString& email, const QString& password);
    // Credential store access for the test (synchronous).
    std::optional<QString> storedCredential(const QString& key);
    void storeCredential(const QString& key, const QString& value);

    [[nodiscard]] bool noticeShown(const QString& text) const;
    [[nodiscard]] bool isHomeView() const;

    log::Capture logs{true};
    TestServer server;
    clock::TestClock clock;
    QTemporaryDir folder;
    std::unique_ptr<preferences::PreferencesStore> preferences;
    std::unique_ptr<platform::credentials::CredentialStore> credentials;
    MainScreen screen;
    std::unique_ptr<ThemeManager> themeManager;
    std::unique_ptr<Controllers::MessageController> messageController;
    std::unique_ptr<ConfirmationController> confirmationController;
    FirebaseController* backend = nullptr;
    std::unique_ptr<Manager> manager;
    std::vector<Notice> notices;
};

} // namespace quorrel::test
