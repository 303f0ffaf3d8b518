#include "VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>

namespace quorrel::test {

namespace {

bool runXauth(const QStringList& arguments)
{
    QProcess xauth;
    xauth.start(QStringLiteral("xauth"), arguments);
    return xauth.waitForFinished(10000) && xauth.exitStatus() == QProcess::NormalExit && xauth.exitCode() == 0;
}

} // namespace

VirtualDisplay::VirtualDisplay()
{
    // The display takes only clients holding its cookie (from a file of this user's): another local
    // account cannot take screenshots of the apps under test or type into them.
    if (!_authorityFolder.isValid())
        return;
    _authority = _authorityFolder.filePath(QStringLiteral("Xauthority"));
    QProcess cookie;
    cookie.start(QStringLiteral("mcookie"), {});
    if (!cookie.waitForFinished(10000))
        return;
    _cookie = QString::fromLatin1(cookie.readAllStandardOutput().trimmed());
    // The server takes every cookie of its file whatever display it names.
    if (_cookie.isEmpty()
        || !runXauth({QStringLiteral("-f"), _authority, QStringLiteral("add"), QStringLiteral(":0"),
                      QStringLiteral("."), _cookie}))
        return;
    _xvfb.start(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-auth"), _authority,
                 QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("480x900x24"),
                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!_xvfb.waitForStarted(5000))
        return;
    const QDeadlineTimer deadline(15000);
    QByteArray number;
    while (!number.contains('\n') && !deadline.hasExpired() && _xvfb.state() == QProcess::Running) {
        _xvfb.waitForReadyRead(100);
        number += _xvfb.readAllStandardOutput();
    }
    if (!number.contains('\n'))
        return;
    const QString name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    // The clients look the cookie up by their display's number.
    if (runXauth({QStringLiteral("-f"), _authority, QStringLiteral("add"), name, QStringLiteral("."), _cookie}))
        _name = name;
}

VirtualDisplay::~VirtualDisplay()
{
    _xvfb.terminate();
    if (!_xvfb.waitForFinished(5000))
        _xvfb.kill();
}

bool VirtualDisplay::screenshot(const std::filesystem::path& file) const
{
    QProcess import;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), _name);
    environment.insert(QStringLiteral("XAUTHORITY"), _authority);
    import.setProcessEnvironment(environment);
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-window"), QStringLiteral("root"), QString::fromStdString(file.string())});
    return import.waitForFinished(20000) && import.exitStatus() == QProcess::NormalExit && import.exitCode() == 0;
}

} // namespace quorrel::test
