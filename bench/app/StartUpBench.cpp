// The app's start-up as a person sees it, whole processes timed from their start: start → home
// with a saved sign-in, and start → sign-in panel with none, each beside a plain Qt Quick window's
// start → first frame measured in the same run (median of the rounds, interleaved).
//
// usage: bench_start_up [--app PATH] [--rounds N]
// Run under scripts/with-test-session (the saved sign-in lives in the session's credential store).
// Every process renders offscreen with the software renderer; the server runs in this process.
#include "ChildProcess.h"
#include "TestServer.h"
#include "platform/credentials/CredentialStore.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace credentials = quorrel::platform::credentials;

// The reference: a window with one coloured rectangle, which says so at its first frame.
int RunPlainWindow(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nWindow { width: 360; height: 640; visible: true; color: \"#b71c1c\" }", QUrl());
    auto* window = qobject_cast<QQuickWindow*>(component.create());
    if (!window) {
        std::cerr << component.errorString().toStdString() << std::endl;
        return 1;
    }
    QObject::connect(window, &QQuickWindow::frameSwapped, &application, [] {
        std::cerr << "plain window: first frame" << std::endl;
        QCoreApplication::quit();
    });
    return QGuiApplication::exec();
}

// Seconds from starting `argv` until it prints a line holding `marker`.
double secondsUntil(const std::vector<std::string>& argv, const std::string& marker)
{
    const auto start = Clock::now();
    quorrel::bench::ChildProcess process(argv, std::chrono::seconds(60), marker);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void saveSignIn(const QString& profile, const QString& email, const QString& password)
{
    credentials::CredentialStore store(credentials::CredentialStore::serviceNameForProfile(profile));
    QCoro::waitFor([](credentials::CredentialStore& s, QString user, QString secret) -> QCoro::Task<> {
        for (const auto& [key, value] :
             {std::pair{credentials::kUserKey, user}, std::pair{credentials::kPasswordKey, secret}})
            if (std::holds_alternative<credentials::CredentialError>(co_await s.write(key, value)))
                throw std::runtime_error("the credential store refused " + key.toStdString()
                                         + " (run under scripts/with-test-session)");
    }(store, email, password));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--plain-window")
        return RunPlainWindow(argc, argv);
    std::string app = QUORREL_APP_PROGRAM;
    int rounds = 7;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--app")
            app = argv[i + 1];
        else if (option == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else {
            std::cerr << "usage: bench_start_up [--app PATH] [--rounds N]\n";
            return 2;
        }
    }
    // The same platform for every process, so the ratios compare like with like.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QT_QUICK_BACKEND", "software", 1);
    QCoreApplication application(argc, argv);
    try {
        QTemporaryDir home;
        ::setenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit().constData(), 1);
        ::setenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit().constData(), 1);
        quorrel::test::TestServer server;
        (void)server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
        const QString signedIn = QStringLiteral("bench-start-%1").arg(::getpid());
        const QString signedOut = QStringLiteral("bench-panel-%1").arg(::getpid());
        saveSignIn(signedIn, QStringLiteral("ana@example.com"), QStringLiteral("secreto1"));

        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        auto appLine = [&](const QString& profile) {
            return std::vector<std::string>{app,           "--profile", profile.toStdString(), "--server", server.url(),
                                            "--log-level", "debug"};
        };
        std::vector<double> plain, toHome, toPanel;
        // One warm-up round of each, then the measured ones, interleaved.
        for (int round = 0; round <= rounds; ++round) {
            const double p = secondsUntil({self, "--plain-window"}, "plain window: first frame");
            const double h = secondsUntil(appLine(signedIn), "ShowGroups");
            const double s = secondsUntil(appLine(signedOut), "ShowLogin");
            if (round == 0)
                continue;
            plain.push_back(p);
            toHome.push_back(h);
            toPanel.push_back(s);
        }
        const double base = median(plain);
        std::printf("start-up of %s, median of %d rounds (offscreen, software renderer)\n", app.c_str(), rounds);
        std::printf("  %-44s %8.3f s\n", "plain Qt Quick window: start -> first frame", base);
        std::printf("  %-44s %8.3f s   /plain %6.2f\n", "saved sign-in: start -> home", median(toHome),
                    median(toHome) / base);
        std::printf("  %-44s %8.3f s   /plain %6.2f\n", "no sign-in: start -> sign-in panel", median(toPanel),
                    median(toPanel) / base);
    } catch (const std::exception& error) {
        std::cerr << "bench_start_up: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
