#pragma once
// The quorrel program as a process in a virtual X display of its own, driven through its
// automation channel. Each instance has a private data home and config home, and a profile and
// socket name of its own, so tests may run in parallel.
//
// Waits poll the app's state (no fixed sleeps) up to a real-time limit; the app itself runs on
// its real clock. Use from the test's thread; no event loop is needed.

#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>

namespace quorrel::test {

// Xvfb on a free display, chosen by the server itself (-displayfd).
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    [[nodiscard]] bool running() const { return !_name.isEmpty(); }
    [[nodiscard]] const QString& name() const { return _name; } // ":N"
    // Saves the whole screen as PNG with ImageMagick's import; false when it fails.
    [[nodiscard]] bool screenshot(const std::filesystem::path& file) const;

private:
    QProcess _xvfb;
    QString _name;
};

class AppProcess {
public:
    // `home` holds the data and config folders (shared by restarts of the same person's app);
    // `arguments` go to the program after its profile and automation options.
    AppProcess(const VirtualDisplay& display, const QString& home, const QString& profile, QStringList arguments = {});
    ~AppProcess();

    // A variable the program's environment gets at its next start (e.g. a private D-Bus session).
    void setEnvironment(const QString& name, const QString& value) { _environment.insert(name, value); }

    // Starts the program and connects to its channel; the port of its embedded server, if it runs
    // one, is known after.
    [[nodiscard]] bool start(QString& error);
    // Asks the program to stop (SIGTERM) and returns its exit code; -1 when it crashed or had to
    // be killed.
    int stop();
    [[nodiscard]] int serverPort() const { return _serverPort; }
    [[nodiscard]] std::filesystem::path dataFolder() const;
    [[nodiscard]] QString output() const { return _output; }

    // One request; the answer, or {"ok":false,"error":...} when the channel fails.
    QJsonObject request(const QJsonObject& request);
    [[nodiscard]] bool click(const QString& name, QString& error);
    [[nodiscard]] bool type(const QString& name, const QString& text, QString& error);
    [[nodiscard]] QStringList visible();
    [[nodiscard]] QString text(const QString& name);
    // Polls until every name in `shown` is visible and none in `hidden`; false after `seconds`.
    [[nodiscard]] bool waitUntil(const QStringList& shown, const QStringList& hidden = {}, int seconds = 30);

private:
    void collectOutput();

    const VirtualDisplay& _display;
    QString _home;
    QString _profile;
    QStringList _arguments;
    QProcessEnvironment _environment;
    QString _socketName;
    QProcess _process;
    QLocalSocket _channel;
    QString _output;
    int _serverPort = 0;
};

} // namespace quorrel::test
