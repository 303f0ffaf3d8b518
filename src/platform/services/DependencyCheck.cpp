/*
 * Turns a configured server address into one of four statuses. The address is judged first without
 * any network use; only a usable one is rewritten to its health address and requested once. The
 * reply's error code then decides between healthy, nobody there and a wrong answer.
 */
#include "platform/services/DependencyCheck.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace quorrel::services {

std::string_view dependencyStatusName(DependencyStatus status)
{
    switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators, for instance one made by a cast.
    return "UnavailableOther";
}

bool isUsableServerUrl(const QUrl& serverUrl)
{
    const QString scheme = serverUrl.scheme();
    // QUrl stores the scheme in lower case, so "WSS" in the configuration matches too.
    const bool knownScheme = scheme == u"http" || scheme == u"https" || scheme == u"ws" || scheme == u"wss";
    return serverUrl.isValid() && knownScheme && !serverUrl.host().isEmpty();
}

namespace {

// The health probe is plain HTTP on the same host and port as the database socket.
QUrl healthUrl(QUrl serverUrl)
{
    if (serverUrl.scheme() == u"ws")
        serverUrl.setScheme(QStringLiteral("http"));
    else if (serverUrl.scheme() == u"wss")
        serverUrl.setScheme(QStringLiteral("https"));
    QString path = serverUrl.path();
    if (path.endsWith(u'/'))
        path.chop(1);
    serverUrl.setPath(path + QStringLiteral("/health"));
    serverUrl.setQuery(QString());
    return serverUrl;
}

// Picks the errors that count as no answer. OperationCanceledError belongs here because an expired
// transfer timeout aborts the request with that code.
bool isConnectionFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError: return true;
    default: return false;
    }
}

} // namespace

QCoro::Task<DependencyStatus> checkDependencies(QUrl serverUrl, std::chrono::milliseconds timeout)
{
    if (!isUsableServerUrl(serverUrl))
        co_return DependencyStatus::UnavailableInvalid;

    QNetworkAccessManager network;
    QNetworkRequest request(healthUrl(serverUrl));
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    std::unique_ptr<QNetworkReply> reply(co_await network.get(request));
    if (reply->error() == QNetworkReply::NoError)
        co_return DependencyStatus::Available;
    if (isConnectionFailure(reply->error()))
        co_return DependencyStatus::UnavailableMissing;
    // An HTTP error status such as 404 or 503 ends here: a server answered, but not with success.
    co_return DependencyStatus::UnavailableOther;
}

} // namespace quorrel::services
