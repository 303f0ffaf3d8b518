#pragma once
// What the end-to-end tests share besides the app process: the account mails, plain HTTP,
// the operator's tool, the automation channel's item lists and the notice banner.
#include "AppProcess.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quorrel::test {

using ItemRows = std::vector<QStringList>;

// The link of the newest verification mail in `mailFolder` (of those sent to `address`, when
// given), or empty.
QString verificationLink(const std::filesystem::path& mailFolder, const std::string& address = {});
// The same for the newest mail whose link opens the page of `mode` ("resetPassword", ...).
QString mailLink(const std::filesystem::path& mailFolder, const QString& mode, const std::string& address = {});
// The status of a GET of `url`.
int httpGet(const QString& url);
struct HttpAnswer {
    int status = 0; // 0 when no answer came
    QByteArray body;
};
// One request of `method` (JSON `body`, when given, unless `headers` name another Content-Type)
// with extra `headers`.
HttpAnswer httpRequest(const QByteArray& method, const QString& url, const QByteArray& body = {},
                       const QList<QPair<QByteArray, QByteArray>>& headers = {});
// A TCP port free on the loopback address at the moment of asking.
int freePort();
// The screenshot folder the tests write to (QUORREL_SCREENSHOT_DIR, or the build's), with
// `subfolder` appended and made.
std::filesystem::path screenshotFolder(const std::string& subfolder = {});
// quorrelctl with `arguments` and `input` on its standard input; its standard output. A non-zero
// exit fails the test.
QString quorrelctl(const QStringList& arguments, const QByteArray& input = {});

// The texts of each item of an item list, in list order (empty when the list is not shown).
ItemRows itemTexts(AppProcess& app, const QString& list);
// Polls `list` until `done` holds; false after `seconds`.
bool waitForItems(AppProcess& app, const QString& list, const std::function<bool(const ItemRows&)>& done,
                  int seconds = 30);
// A notice the app showed since the last tap (`app.lastMark()`) and before `seconds` are up.
struct Notice {
    QString text;
    QString kind; // standard, success or error
};
// The first notice since the last tap whose text starts with `prefix` (its banner may have come
// and gone already: the app keeps a history), or an empty one after `seconds`.
Notice noticeSinceTap(AppProcess& app, const QString& prefix, int seconds = 30);
// Its text only.
QString waitForNotice(AppProcess& app, const QString& prefix, int seconds = 30);
// True once the page `page` has come into view since the last tap; false after `seconds`.
bool pageShownSinceTap(AppProcess& app, const QString& page, int seconds = 30);

} // namespace quorrel::test
