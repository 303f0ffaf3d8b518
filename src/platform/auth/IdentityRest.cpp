/*
 * Sends a POST to the sign-in service and turns the reply into either its JSON object or an
 * AuthError. The JSON and form entry points just encode the body and pick the content type; the
 * shared coroutine waits for the reply and sorts the outcomes. The network manager is held by
 * reference across that wait, so it has to outlive the call.
 */
#include "platform/auth/IdentityRest.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace quorrel::platform::auth {

namespace {

constexpr int kTransferTimeoutMs = 30000;

QCoro::Task<AuthResult<QJsonObject>> post(QNetworkAccessManager& network, QUrl url, QByteArray contentType,
                                          QByteArray body)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setRawHeader("X-Firebase-Locale", "es");
    request.setTransferTimeout(kTransferTimeoutMs);
    std::unique_ptr<QNetworkReply> reply(network.post(request, body));
    co_await qCoro(reply.get()).waitForFinished();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (!status.isValid() || !document.isObject())
        co_return AuthError::networkFailure();
    const QJsonObject object = document.object();
    const QJsonObject error = object.value(QStringLiteral("error")).toObject();
    // The error body is read before the status is judged, so a 400 whose error message is
    // "EMAIL_EXISTS" gives that code and not NETWORK_ERROR.
    if (!error.isEmpty())
        co_return AuthError::fromCode(errorCodeOf(error.value(QStringLiteral("message")).toString()));
    // A top-level errorMessage counts as a failure even under a 2xx status.
    if (object.contains(QStringLiteral("errorMessage")))
        co_return AuthError::fromCode(errorCodeOf(object.value(QStringLiteral("errorMessage")).toString()));
    if (status.toInt() / 100 != 2)
        co_return AuthError::networkFailure();
    co_return object;
}

} // namespace

QString errorCodeOf(const QString& serviceMessage)
{
    // Without the separator the first section is the whole text, so a bare "EMAIL_EXISTS" comes
    // back unchanged.
    return serviceMessage.section(QStringLiteral(" : "), 0, 0).trimmed();
}

QCoro::Task<AuthResult<QJsonObject>> postJson(QNetworkAccessManager& network, QUrl url, QJsonObject body)
{
    return post(network, std::move(url), "application/json", QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QCoro::Task<AuthResult<QJsonObject>> postForm(QNetworkAccessManager& network, QUrl url, QUrlQuery form)
{
    return post(network, std::move(url), "application/x-www-form-urlencoded", form.query(QUrl::FullyEncoded).toUtf8());
}

} // namespace quorrel::platform::auth
