/*
 * Helpers through which the end-to-end tests watch the program from outside: its mail folder, its
 * HTTP answers, the operator's tool and the app's automation channel. Each call blocks its caller,
 * and the waits for the app poll until a deadline. The notice and page checks share one search of
 * the app's event history that begins at the last tap's mark, so the tap has to come before the
 * check.
 */
#include "E2eSupport.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace quorrel::test {

QString verificationLink(const std::filesystem::path& mailFolder, const std::string& address)
{
    return mailLink(mailFolder, "verifyEmail", address);
}

QString mailLink(const std::filesystem::path& mailFolder, const QString& mode, const std::string& address)
{
    std::string newest;
    auto newestTime = std::filesystem::file_time_type::min();
    std::error_code ignored;
    // With the error code, a folder that does not exist yet yields no entries and so an empty
    // link, which lets callers poll for a mail.
    for (const auto& entry : std::filesystem::directory_iterator(mailFolder, ignored)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // The address may stand anywhere in the raw mail, not just in its To line.
        if (!address.empty() && text.str().find(address) == std::string::npos)
            continue;
        // The trailing "&" makes the whole value match: mode "verify" does not find
        // "mode=verifyEmail&". An HTML-escaped "&amp;" matches too.
        if (text.str().find("mode=" + mode.toStdString() + "&") == std::string::npos)
            continue;
        // On equal times the entry listed later wins, and the directory's order is unspecified.
        if (entry.last_write_time() >= newestTime) {
            newest = text.str();
            newestTime = entry.last_write_time();
        }
    }
    // The server writes its mails 8bit: the link stands as it is (a code may well begin with "3D").
    const QString mail = QString::fromStdString(newest);
    // Stopping at blanks, quotes and angle brackets cuts the link out of both plain text and an
    // HTML attribute.
    static const QRegularExpression link(R"(http://127\.0\.0\.1:\d+/__/auth/action\?[^\s"<>]+)");
    const auto match = link.match(mail);
    return match.hasMatch() ? match.captured(0).replace("&amp;", "&") : QString();
}

int httpGet(const QString& url) { return httpRequest("GET", url).status; }

HttpAnswer httpRequest(const QByteArray& method, const QString& url, const QByteArray& body,
                       const QList<QPair<QByteArray, QByteArray>>& headers)
{
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(20000); // a server that never answers fails the step, not the whole run
    bool typed = false;                // a Content-Type of the caller's (a form) stays
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
        typed = typed || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    if (!body.isEmpty() && !typed)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // The reply makes progress only while an event loop runs, so the local loop below turns the
    // request into a blocking call. It needs the QCoreApplication made in main.
    QNetworkReply* reply = network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Without an HTTP answer the attribute is invalid and toInt() gives 0.
    HttpAnswer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return answer;
}

int freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose. The probe closes on return, which frees the number for the
    // caller to listen on.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

std::filesystem::path screenshotFolder(const std::string& subfolder)
{
    const QString chosen = qEnvironmentVariable("QUORREL_SCREENSHOT_DIR");
    // A variable that is set but empty counts as unset.
    std::filesystem::path folder(chosen.isEmpty() ? std::string(QUORREL_E2E_SCREENSHOT_DIR) : chosen.toStdString());
    if (!subfolder.empty())
        folder /= subfolder;
    std::filesystem::create_directories(folder);
    return folder;
}

QString quorrelctl(const QStringList& arguments, const QByteArray& input)
{
    QProcess tool;
    tool.start(QStringLiteral(QUORRELCTL_PATH), arguments);
    if (!tool.waitForStarted(5000)) {
        // This failure is not fatal: the test goes on with an empty string.
        ADD_FAILURE() << "quorrelctl did not start: " << tool.errorString().toStdString();
        return {};
    }
    tool.write(input);
    // Ends the tool's standard input, so a read to the end of it returns.
    tool.closeWriteChannel();
    if (!tool.waitForFinished(20000)) {
        tool.kill();
        tool.waitForFinished(2000);
        ADD_FAILURE() << "quorrelctl " << arguments.join(' ').toStdString() << " did not finish";
        return {};
    }
    EXPECT_EQ(tool.exitCode(), 0) << arguments.join(' ').toStdString() << ": "
                                  << tool.readAllStandardError().toStdString();
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

ItemRows itemTexts(AppProcess& app, const QString& list)
{
    ItemRows rows;
    // A missing "items" value reads as an empty array, so a hidden list and an empty one look the
    // same to `done` in waitForItems.
    for (const auto& item : app.request({{"do", "items"}, {"name", list}}).value("items").toArray()) {
        QStringList texts;
        for (const auto& text : item.toObject().value("texts").toArray())
            texts << text.toString();
        rows.push_back(texts);
    }
    return rows;
}

bool waitForItems(AppProcess& app, const QString& list, const std::function<bool(const ItemRows&)>& done, int seconds)
{
    const QDeadlineTimer deadline(seconds * 1000);
    // The deadline is tested before each look: with 0 seconds the list is not read at all.
    while (!deadline.hasExpired()) {
        if (done(itemTexts(app, list)))
            return true;
        QThread::msleep(50); // polling interval, not one of the app's waits
    }
    return false;
}

namespace {

// The first event since the last tap that `matches`, polling the history; empty after `seconds`.
QJsonObject eventSinceTap(AppProcess& app, const std::function<bool(const QJsonObject&)>& matches, int seconds)
{
    const QDeadlineTimer deadline(seconds * 1000);
    int since = app.lastMark();
    while (true) {
        for (const QJsonObject& event : app.historySince(since)) {
            if (matches(event))
                return event;
            // Each event is tested once: after one with seq 8, the next poll asks from 9. The loop
            // under way keeps the history it already fetched.
            since = event.value("seq").toInt() + 1;
        }
        // Tested after the search, so the history is read at least once even with 0 seconds.
        if (deadline.hasExpired())
            return {};
        QThread::msleep(50); // polling interval, not one of the app's waits
    }
}

} // namespace

Notice noticeSinceTap(AppProcess& app, const QString& prefix, int seconds)
{
    // The contains() test matters for an empty prefix, which would otherwise match events that
    // carry no notice.
    const QJsonObject event = eventSinceTap(
        app,
        [&](const QJsonObject& e) { return e.contains("notice") && e.value("notice").toString().startsWith(prefix); },
        seconds);
    return {event.value("notice").toString(), event.value("kind").toString()};
}

QString waitForNotice(AppProcess& app, const QString& prefix, int seconds)
{
    return noticeSinceTap(app, prefix, seconds).text;
}

bool pageShownSinceTap(AppProcess& app, const QString& page, int seconds)
{
    // A page that was shown and has since been left still counts, as the history is searched and
    // not the current view.
    return !eventSinceTap(
                app, [&](const QJsonObject& e) { return e.value("page").toString() == page; }, seconds)
                .isEmpty();
}

} // namespace quorrel::test
