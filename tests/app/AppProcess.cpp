/*
 * Launches the program with an environment and output file of its own, then drives it with JSON
 * lines over a local socket. Startup is followed through the output file; once a log line says the
 * channel listens, start() connects, and from then on actions and queries travel through
 * request(), which blocks for its answer. Taps, scrolls and typing share act(), which has the app
 * settle the item before it sends the action and keeps the returned mark for historySince().
 * Queries skip that step, so they can poll a screen that is still moving.
 */
#include "AppProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

namespace quorrel::test {

// Opens the file afresh on each call, so a polling caller sees what was added since. A file that
// cannot be opened reads as empty text, which start() takes as "nothing logged yet".
QString outputFileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString AppProcess::socketPath() const
{
    // The test's own runtime folder, named in full: the app's environment may name another.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/") + _socketName;
}

// The UUID keeps socket and log apart even for two instances with the same home and profile.
// _outputFile is built from _socketName, so _socketName must stay declared before it in the class.
AppProcess::AppProcess(const VirtualDisplay& display, const QString& home, const QString& profile,
                       QStringList arguments)
    : _display(display), _home(home), _profile(profile), _arguments(std::move(arguments)),
      _socketName(QStringLiteral("quorrel-e2e-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      _outputFile(home + QStringLiteral("/") + _socketName + QStringLiteral(".log"))
{
}

AppProcess::~AppProcess() { stop(); }

// Must agree with the XDG_DATA_HOME that start() sets: home "/tmp/h" and profile "ana" give
// "/tmp/h/data/Quorrel-ana".
std::filesystem::path AppProcess::dataFolder() const
{
    return std::filesystem::path(_home.toStdString()) / "data" / ("Quorrel-" + _profile.toStdString());
}

// A false return can leave the program running, for instance when the channel refuses the
// connection; stop() or the destructor ends it.
bool AppProcess::start(QString& error)
{
    auto environment = QProcessEnvironment::systemEnvironment();
    // The test itself runs offscreen; the app gets the virtual display like a desktop session.
    // Xvfb shows no OpenGL frames to a screenshot, so the app draws with the software renderer.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    // An address inherited from the test's own environment would otherwise reach the program.
    environment.remove(QStringLiteral("QUORREL_SERVER_URL"));
    environment.insert(QStringLiteral("DISPLAY"), _display.name());
    environment.insert(QStringLiteral("XAUTHORITY"), _display.authority());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), _home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), _home + QStringLiteral("/config"));
    // Inserted last, so a variable from setEnvironment() wins over the values above and can bring
    // back one that was removed.
    environment.insert(_environment);
    _process.setProcessEnvironment(environment);
    // Merging sends stderr into the same file as stdout, and Append keeps what earlier runs wrote.
    _process.setProcessChannelMode(QProcess::MergedChannels);
    _process.setStandardOutputFile(_outputFile, QIODevice::Append);
    _process.start(QStringLiteral(QUORREL_APP_PATH),
                   QStringList{QStringLiteral("--profile"), _profile, QStringLiteral("--automation"), socketPath()}
                       + _arguments);
    if (!_process.waitForStarted(5000)) {
        error = QStringLiteral("quorrel did not start: ") + _process.errorString();
        return false;
    }
    const QDeadlineTimer deadline(30000);
    QString written = output();
    while (!deadline.hasExpired() && _process.state() == QProcess::Running
           && !written.contains(QStringLiteral("Automation channel listening"))) {
        QThread::msleep(50); // polling interval, not one of the app's waits
        written = output();
    }
    if (!written.contains(QStringLiteral("Automation channel listening"))) {
        error = QStringLiteral("the automation channel did not open; output:\n") + written;
        return false;
    }
    // Searches the text that ended the wait, so the program has to log its port before the
    // listening line. "embedded server on port 41000" gives 41000; without such a line _serverPort
    // keeps its value, 0 in a new object.
    static const QRegularExpression portLine(QStringLiteral("embedded server on port (\\d+)"));
    if (const auto match = portLine.match(written); match.hasMatch())
        _serverPort = match.captured(1).toInt();
    _channel.connectToServer(socketPath());
    if (!_channel.waitForConnected(10000)) {
        error = QStringLiteral("automation channel: ") + _channel.errorString() + QStringLiteral("\n") + output();
        return false;
    }
    return true;
}

int AppProcess::stop()
{
    // Leaves the socket unconnected, the state connectToServer() needs if start() is called again.
    _channel.abort();
    if (_process.state() != QProcess::NotRunning) {
        _process.terminate();
        if (!_process.waitForFinished(10000)) {
            _process.kill();
            _process.waitForFinished(5000);
            // Reported as -1 even though the kill worked: a program that ignores SIGTERM for 10 s
            // did not stop properly.
            return -1;
        }
    }
    // A program that had already ended skips the block above, so a repeated call returns the same
    // result.
    return _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -1;
}

QString AppProcess::output() const { return outputFileText(_outputFile); }

QJsonObject AppProcess::request(const QJsonObject& request, int seconds)
{
    // Compact JSON escapes line breaks inside strings, so the added newline is the sole one and
    // marks the end of the request.
    _channel.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    _channel.waitForBytesWritten(5000);
    const QDeadlineTimer deadline(seconds * 1000);
    // Waits for a whole line, since an answer may arrive in pieces. The 100 ms slices let the
    // deadline and a closed connection be noticed.
    while (!_channel.canReadLine() && !deadline.hasExpired() && _channel.state() == QLocalSocket::ConnectedState)
        _channel.waitForReadyRead(100);
    // Tests for the line itself, not for what ended the loop, so a full answer received just
    // before the connection closed still counts.
    if (!_channel.canReadLine())
        return {{"ok", false}, {"error", QStringLiteral("no answer from the app")}};
    // An answer that is not a JSON object becomes an empty one, whose "ok" reads as false.
    return QJsonDocument::fromJson(_channel.readLine()).object();
}

bool AppProcess::settled(const QString& name, QString& error)
{
    // The app gives up after 20 s of movement; the answer may take that long.
    const auto answer = request({{"do", "settled"}, {"name", name}}, 30);
    error = answer.value("error").toString();
    return answer.value("ok").toBool();
}

bool AppProcess::act(const QString& settleOn, const QJsonObject& action, QString& error)
{
    if (!settled(settleOn, error))
        return false;
    const auto answer = request(action);
    error = answer.value("error").toString();
    if (!answer.value("ok").toBool())
        return false;
    // Reached after a successful action, so a failed one leaves the mark of the action before it.
    _lastMark = answer.value("mark").toInt();
    return true;
}

bool AppProcess::click(const QString& name, QString& error)
{
    return act(name, {{"do", "click"}, {"name", name}}, error);
}

// Settles on the list as a whole, then presses the row. An empty `part` is left out of the
// request: row 2 of "GridGroups" sends "name" and "row" alone beside "do".
bool AppProcess::clickRow(const QString& list, int row, const QString& part, QString& error)
{
    QJsonObject action{{"do", "click"}, {"name", list}, {"row", row}};
    if (!part.isEmpty())
        action.insert("part", part);
    return act(list, action, error);
}

bool AppProcess::scroll(const QString& name, double y, QString& error)
{
    return act(name, {{"do", "scroll"}, {"name", name}, {"y", y}}, error);
}

bool AppProcess::type(const QString& name, const QString& text, QString& error, int seconds)
{
    const QDeadlineTimer deadline(seconds * 1000);
    while (!act(name, {{"do", "type"}, {"name", name}, {"text", text}}, error)) {
        // Just this refusal is worth retrying, as the keyboard may still be on its way; another
        // error returns at once. The deadline is checked after a failed attempt, so even `seconds`
        // 0 tries once.
        if (!error.endsWith(QStringLiteral("does not take the keyboard")) || deadline.hasExpired())
            return false;
        QThread::msleep(50); // polling interval, not one of the app's waits
    }
    return true;
}

// A failed request carries no "events" and so yields an empty list.
std::vector<QJsonObject> AppProcess::historySince(int since)
{
    std::vector<QJsonObject> events;
    for (const auto& event : request({{"do", "history"}, {"since", since}}).value("events").toArray())
        events.push_back(event.toObject());
    return events;
}

QStringList AppProcess::visible()
{
    QStringList names;
    for (const auto& name : request({{"do", "visible"}}).value("visible").toArray())
        names.append(name.toString());
    return names;
}

QString AppProcess::text(const QString& name)
{
    return request({{"do", "text"}, {"name", name}}).value("text").toString();
}

bool AppProcess::waitUntil(const QStringList& shown, const QStringList& hidden, int seconds)
{
    const QDeadlineTimer deadline(seconds * 1000);
    while (!deadline.hasExpired() && _process.state() == QProcess::Running) {
        // Both lists are judged against this one answer, so a page change between two requests
        // cannot satisfy half of each. An empty `shown` holds at once, leaving just the wait for
        // `hidden` to go.
        const QStringList now = visible();
        const bool allShown =
            std::all_of(shown.begin(), shown.end(), [&](const QString& n) { return now.contains(n); });
        const bool noneShown =
            std::none_of(hidden.begin(), hidden.end(), [&](const QString& n) { return now.contains(n); });
        if (allShown && noneShown)
            return true;
        QThread::msleep(50); // polling interval, not one of the app's waits
    }
    return false;
}

} // namespace quorrel::test
