/*
 * Finds the most recent mail file that mentions an address, takes the first verification link out
 * of it, and fetches such a link over HTTP. The two functions share no state: the caller passes
 * the string from one to the other. The fetch blocks its caller while resultOf runs an event loop,
 * so it needs an application object.
 */
#include "VerificationLink.h"

#include "ResultOf.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

#include <memory>

namespace quorrel::test {

QString newestVerificationLink(const std::filesystem::path& mailFolder, const QString& email)
{
    std::filesystem::path newest;
    std::filesystem::file_time_type newestTime = std::filesystem::file_time_type::min();
    if (!std::filesystem::exists(mailFolder))
        return {};
    for (const auto& entry : std::filesystem::directory_iterator(mailFolder)) {
        QFile file(QString::fromStdString(entry.path().string()));
        if (!file.open(QIODevice::ReadOnly) || !QString::fromUtf8(file.readAll()).contains(email))
            continue;
        // Starting from the minimum time lets the first match in; on equal times the entry visited
        // later wins.
        if (entry.last_write_time() >= newestTime) {
            newest = entry.path();
            newestTime = entry.last_write_time();
        }
    }
    QFile file(QString::fromStdString(newest.string()));
    if (newest.empty() || !file.open(QIODevice::ReadOnly))
        return {};
    // Without a match, captured(0) is an empty string, the same answer as for no mail.
    static const QRegularExpression link(QStringLiteral(R"(https?://\S+?oobCode=[A-Za-z0-9_\-]+(&lang=\w+)?)"));
    return link.match(QString::fromUtf8(file.readAll())).captured(0);
}

int openLink(const QString& link)
{
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(link))));
    resultOf([&reply]() -> QCoro::Task<bool> { co_return co_await qCoro(reply.get()).waitForFinished(); }());
    // Without an HTTP answer the attribute is an invalid QVariant, which toInt() turns into 0.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace quorrel::test
