#pragma once
// One call to the sign-in service's REST API: a JSON (or form) POST whose reply is the JSON object,
// or an AuthError read from the service's error shape (a reply that is not JSON is a network failure).

#include "platform/auth/AuthError.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

class QNetworkAccessManager;

namespace quorrel::platform::auth {

[[nodiscard]] QCoro::Task<AuthResult<QJsonObject>> postJson(QNetworkAccessManager& network, QUrl url, QJsonObject body);
[[nodiscard]] QCoro::Task<AuthResult<QJsonObject>> postForm(QNetworkAccessManager& network, QUrl url, QUrlQuery form);

// The error code inside a service message: "WEAK_PASSWORD : Password…" gives "WEAK_PASSWORD".
[[nodiscard]] QString errorCodeOf(const QString& serviceMessage);

} // namespace quorrel::platform::auth
