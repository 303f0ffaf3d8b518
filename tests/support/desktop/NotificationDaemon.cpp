/*
 * Runs dunst and dbus-monitor as child processes on a given display and session bus, and learns
 * what the daemon was asked by parsing the monitor's text output. The constructor brings up the
 * monitor, waits until it listens, then starts dunst and waits for its bus name; the first step to
 * fail leaves its reason in _error and ends the setup. The monitor file is the shared record: it
 * is read and parsed afresh at each query, so waiting is plain polling. Child processes get the
 * same _environment, which is how dunstctl reaches this daemon and not the desktop's own.
 */
#include "NotificationDaemon.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

namespace quorrel::test {

namespace {

// Gives an empty string when the file cannot be opened, so callers may poll before the monitor has
// written anything.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The value of one argument line of dbus-monitor ("   string \"x\"", "   uint32 7").
QString argumentValue(const QString& line)
{
    // Exactly three spaces mark a top-level argument; values nested in arrays and dictionaries are
    // indented deeper and do not match. The greedy group keeps inner quotes: a line holding "a "b"
    // c" gives a "b" c. A string that spans several lines has no closing quote on its first one
    // and yields an empty value.
    static const QRegularExpression text(QStringLiteral("^ {3}string \"(.*)\"$"));
    static const QRegularExpression number(QStringLiteral("^ {3}u?int32 (\\d+)$"));
    if (const auto match = text.match(line); match.hasMatch())
        return match.captured(1);
    if (const auto match = number.match(line); match.hasMatch())
        return match.captured(1);
    return {};
}

} // namespace

NotificationDaemon::NotificationDaemon(const VirtualDisplay& display, const QString& busAddress)
    : _environment(QProcessEnvironment::systemEnvironment())
{
    if (!display.running() || !_folder.isValid()) {
        _error = QStringLiteral("no display or no folder for the notification daemon");
        return;
    }
    _environment.insert(QStringLiteral("DISPLAY"), display.name());
    _environment.insert(QStringLiteral("XAUTHORITY"), display.authority());
    // A PrivateBus that did not come up has an empty address, so its failure ends the setup here.
    if (busAddress.isEmpty()) {
        _error = QStringLiteral("no bus for the notification daemon");
        return;
    }
    _environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);

    // The monitor first, so it records from the daemon's first notification on.
    _monitorFile = _folder.filePath(QStringLiteral("monitor.txt"));
    _monitor.setProcessEnvironment(_environment);
    _monitor.setStandardOutputFile(_monitorFile);
    _monitor.setStandardErrorFile(QProcess::nullDevice());
    _monitor.start(
        QStringLiteral("dbus-monitor"),
        {QStringLiteral("--session"), QStringLiteral("type='method_call',interface='org.freedesktop.Notifications'")});
    // It announces itself on the bus once it listens (the bus then takes its name away).
    const QDeadlineTimer monitorUp(30000);
    while (!readAll(_monitorFile).contains(QStringLiteral("member=NameLost")) && !monitorUp.hasExpired()
           && _monitor.state() != QProcess::NotRunning)
        QThread::msleep(20);
    // The file is read once more because the loop may also end on the deadline or on the monitor's
    // exit; the text decides, not the reason for leaving.
    if (!readAll(_monitorFile).contains(QStringLiteral("member=NameLost"))) {
        _error = QStringLiteral("dbus-monitor did not start");
        return;
    }

    // An empty configuration: dunst's defaults, no rule of the user's.
    const QString config = _folder.filePath(QStringLiteral("dunstrc"));
    // The file lives only for this if statement, so it is flushed and closed before dunst reads
    // it.
    if (QFile file(config); !file.open(QIODevice::WriteOnly) || file.write("[global]\n") < 0) {
        _error = QStringLiteral("cannot write the daemon's configuration");
        return;
    }
    _daemon.setProcessEnvironment(_environment);
    _daemon.setStandardOutputFile(_folder.filePath(QStringLiteral("dunst.log")));
    _daemon.setStandardErrorFile(_folder.filePath(QStringLiteral("dunst.log")), QIODevice::Append);
    _daemon.start(QStringLiteral("dunst"), {QStringLiteral("-config"), config});
    if (!_daemon.waitForStarted(10000)) {
        _error = QStringLiteral("dunst did not start: ") + _daemon.errorString();
        return;
    }
    // A started process does not yet own its bus name. gdbus blocks until the name has an owner,
    // so notifications sent after the constructor find the daemon there.
    QProcess wait;
    wait.setProcessEnvironment(_environment);
    wait.start(QStringLiteral("gdbus"),
               {QStringLiteral("wait"), QStringLiteral("--session"), QStringLiteral("--timeout"), QStringLiteral("30"),
                QStringLiteral("org.freedesktop.Notifications")});
    // The 40 seconds here exceed gdbus's own 30, so gdbus normally reports the timeout itself. The
    // daemon's state is checked too, since an owned name alone does not prove that this dunst
    // holds it.
    if (!wait.waitForFinished(40000) || wait.exitCode() != 0 || _daemon.state() != QProcess::Running)
        _error = QStringLiteral("dunst did not take org.freedesktop.Notifications: ")
            + readAll(_folder.filePath(QStringLiteral("dunst.log")));
}

NotificationDaemon::~NotificationDaemon()
{
    // The daemon ends before the monitor, so the recorder outlasts what it records. The last wait
    // reaps a killed process; after a normal exit it returns at once.
    for (QProcess* process : {&_daemon, &_monitor}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
        process->waitForFinished(5000);
    }
}

std::vector<ReceivedNotification> NotificationDaemon::received() const
{
    std::vector<ReceivedNotification> calls;
    const QStringList lines = readAll(_monitorFile).split(QLatin1Char('\n'));
    for (qsizetype at = 0; at < lines.size(); ++at) {
        if (!lines[at].startsWith(QStringLiteral("method call"))
            || !lines[at].contains(QStringLiteral("member=Notify")))
            continue;
        // app_name, replaces_id, app_icon, summary, body: the first five arguments, one line each.
        if (at + 5 >= lines.size())
            break;
        ReceivedNotification call;
        call.appName = argumentValue(lines[at + 1]);
        call.replacesId = argumentValue(lines[at + 2]).toUInt();
        call.summary = argumentValue(lines[at + 4]);
        call.body = argumentValue(lines[at + 5]);
        calls.push_back(std::move(call));
    }
    return calls;
}

std::vector<uint> NotificationDaemon::closeRequests() const
{
    std::vector<uint> ids;
    const QStringList lines = readAll(_monitorFile).split(QLatin1Char('\n'));
    // The id is the call's sole argument, on the line after the header; a line without a number
    // gives 0.
    for (qsizetype at = 0; at + 1 < lines.size(); ++at)
        if (lines[at].startsWith(QStringLiteral("method call"))
            && lines[at].contains(QStringLiteral("member=CloseNotification")))
            ids.push_back(argumentValue(lines[at + 1]).toUInt());
    return ids;
}

bool NotificationDaemon::waitForReceived(std::size_t count, int seconds) const
{
    const QDeadlineTimer deadline(seconds * 1000);
    // The count is checked before the deadline, so calls already recorded succeed even with zero
    // seconds.
    while (received().size() < count) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

bool NotificationDaemon::runControl(const QStringList& arguments, QString* output) const
{
    QProcess control;
    control.setProcessEnvironment(_environment);
    control.start(QStringLiteral("dunstctl"), arguments);
    // waitForFinished also fails when dunstctl could not be started. The output is left untouched
    // on each failure.
    if (!control.waitForFinished(20000) || control.exitStatus() != QProcess::NormalExit || control.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromUtf8(control.readAllStandardOutput()).trimmed();
    return true;
}

int NotificationDaemon::displayed() const
{
    QString count;
    bool number = false;
    // Both failures end as -1: a failed call leaves number false, and toInt sets it false for text
    // that is no number.
    const int value =
        runControl({QStringLiteral("count"), QStringLiteral("displayed")}, &count) ? count.toInt(&number) : -1;
    return number ? value : -1;
}

bool NotificationDaemon::clickTop() const { return runControl({QStringLiteral("action"), QStringLiteral("0")}); }

bool NotificationDaemon::closeAll() const { return runControl({QStringLiteral("close-all")}); }

} // namespace quorrel::test
