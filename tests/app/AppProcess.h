#pragma once
// The quorrel program as a process in a virtual X display of its own, driven through its
// automation channel. Each instance has a private data home and config home, and a profile and
// socket name of its own, so tests may run in parallel.
//
// Waits poll the app's state or wait for what it reports (no fixed sleeps), each up to a generous
// real-time limit; the app itself runs on its real clock. A tap, a scroll and typing first wait
// for their item to stand still, as a person waits for a sheet to slide in before tapping it.
// Use from the test's thread; no event loop is needed.

#include "VirtualDisplay.h"

#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <vector>

namespace quorrel::test {

// The text a process has written to its output file so far; empty when there is none yet.
QString outputFileText(const QString& path);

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
    // Everything the program wrote to stdout and stderr, in all its runs by this object. It goes
    // to a file as it is written, so a program that logs much never waits for the test to read.
    [[nodiscard]] QString output() const;
    [[nodiscard]] const QString& outputFile() const { return _outputFile; }

    // One request; the answer, or {"ok":false,"error":...} when the channel fails or gives no
    // answer within `seconds`.
    QJsonObject request(const QJsonObject& request, int seconds = 10);
    // Waits until `name` stands still (an animation, a sheet sliding in, a layout); false with
    // `error` when it is not shown or does not settle.
    [[nodiscard]] bool settled(const QString& name, QString& error);
    [[nodiscard]] bool click(const QString& name, QString& error);
    // Presses row `row` of the item list `list` (its covering button, or its part `part`).
    [[nodiscard]] bool clickRow(const QString& list, int row, const QString& part, QString& error);
    [[nodiscard]] bool scroll(const QString& name, double y, QString& error);
    // Types into a field once it takes the keyboard (one that has just shown may still be handing
    // it over), up to `seconds`.
    [[nodiscard]] bool type(const QString& name, const QString& text, QString& error, int seconds = 15);
    // The history position of the last tap, scroll or typing: what the app shows after it has
    // events from here on (see historySince).
    [[nodiscard]] int lastMark() const { return _lastMark; }
    // The app's events (notices, pages shown) from `since` on, in order.
    [[nodiscard]] std::vector<QJsonObject> historySince(int since);
    [[nodiscard]] QStringList visible();
    [[nodiscard]] QString text(const QString& name);
    // Polls until every name in `shown` is visible and none in `hidden`; false after `seconds`.
    [[nodiscard]] bool waitUntil(const QStringList& shown, const QStringList& hidden = {}, int seconds = 30);

private:
    // Sends an action once its item is still; notes its mark.
    bool act(const QString& settleOn, const QJsonObject& action, QString& error);

    const VirtualDisplay& _display;
    QString _home;
    QString _profile;
    QStringList _arguments;
    QProcessEnvironment _environment;
    QString _socketName;
    [[nodiscard]] QString socketPath() const;
    QProcess _process;
    QLocalSocket _channel;
    QString _outputFile;
    int _serverPort = 0;
    int _lastMark = 0;
};

} // namespace quorrel::test
