/*
 * Keeps one signed-in user and its tokens in step with an identity service reached over HTTP. The
 * sign-in methods all run through signIn, which sets the user, adopts the tokens and then
 * completes the user with lookup; profile changes go through update. Every reply that brings
 * tokens ends in adoptTokens, which stores them, arms the refresh timer and announces a changed ID
 * token. The timer calls refresh, whose reply comes back to adoptTokens, so the cycle sustains
 * itself until signOut stops it. State can change while a coroutine is suspended, so signIn
 * compares a call number and lookup the user's uid before they write.
 */
#include "platform/auth/AuthClient.h"

#include "platform/auth/IdentityRest.h"
#include "platform/clock/Detached.h"

#include "common/Log.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrlQuery>

#include <algorithm>

namespace quorrel::platform::auth {

namespace {

// Refresh this long before expiry, as the hosted service's own clients do.
constexpr qint64 kRefreshMarginS = 5 * 60;

AuthError noCurrentUser() { return AuthError::fromCode(QStringLiteral("NO_CURRENT_USER")); }
// The result of a sign-in that a later sign-in or a sign-out has overtaken; its reply may have
// been a success.
AuthError signInReplaced() { return AuthError::fromCode(QStringLiteral("SIGN_IN_REPLACED")); }

// A field that is absent or not a string gives an empty string, which adoptTokens relies on to
// tell that a token is missing.
QString text(const QJsonObject& object, const char* name) { return object.value(QLatin1String(name)).toString(); }

} // namespace

AuthClient::AuthClient(QUrl serviceUrl, QString apiKey, QObject* parent)
    : QObject(parent), _serviceUrl(std::move(serviceUrl)), _apiKey(std::move(apiKey)),
      _network(std::make_unique<QNetworkAccessManager>())
{
    // Single shot, because each adopted reply computes a new delay; nothing repeats unless
    // scheduleRefresh or a retry arms it again.
    _refreshTimer.setSingleShot(true);
    connect(&_refreshTimer, &QTimer::timeout, this, [this] {
        // refresh() logs its own failure and arms the next try; a throw tries again later too.
        quorrel::clock::startDetached(RefreshWhenDue(), QStringLiteral("ID token refresh"),
                                      [self = QPointer<AuthClient>(this)] {
                                          // The handler can run after the client is gone, hence
                                          // the guarded pointer instead of a plain `this`.
                                          if (self)
                                              self->_refreshTimer.start(std::chrono::seconds(30));
                                      });
    });
}

AuthClient::~AuthClient() = default;

QUrl AuthClient::accountsUrl(const QString& method) const
{
    QUrl url = _serviceUrl;
    url.setPath(url.path() + QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:") + method);
    // The key is percent-encoded before it joins the query, so a character such as "&" in it
    // cannot start another parameter.
    url.setQuery(QStringLiteral("key=") + QString::fromLatin1(QUrl::toPercentEncoding(_apiKey)));
    return url;
}

QCoro::Task<AuthResult<AuthUser>> AuthClient::signUp(QString email, QString password)
{
    return signIn(QStringLiteral("signUp"), {{"email", email}, {"password", password}, {"returnSecureToken", true}},
                  QStringLiteral("password"));
}

QCoro::Task<AuthResult<AuthUser>> AuthClient::signInWithPassword(QString email, QString password)
{
    return signIn(QStringLiteral("signInWithPassword"),
                  {{"email", email}, {"password", password}, {"returnSecureToken", true}}, QStringLiteral("password"));
}

QCoro::Task<AuthResult<AuthUser>> AuthClient::signInWithGoogleIdToken(QString googleIdToken)
{
    // The provider's token travels as a form-encoded string inside the JSON body, so it is built
    // as a query and encoded on its own.
    QUrlQuery postBody;
    postBody.addQueryItem(QStringLiteral("id_token"), googleIdToken);
    postBody.addQueryItem(QStringLiteral("providerId"), QStringLiteral("google.com"));
    return signIn(QStringLiteral("signInWithIdp"),
                  {{"requestUri", "http://localhost"},
                   {"postBody", postBody.query(QUrl::FullyEncoded)},
                   {"returnSecureToken", true}},
                  QStringLiteral("google.com"));
}

// The parameters are taken by value because the coroutine's frame must own them across
// suspensions; providerId is read only after the reply has arrived.
QCoro::Task<AuthResult<AuthUser>> AuthClient::signIn(QString method, QJsonObject body, QString providerId)
{
    // Numbered before the first suspension, so the order of the calls counts and not that of the
    // replies: if call 1 answers after call 2 has started, 1 differs from _signInCall and its
    // reply is discarded.
    const std::uint64_t call = ++_signInCall;
    QPointer<AuthClient> self(this);
    auto reply = co_await postJson(*_network, accountsUrl(method), body);
    if (!self)
        co_return AuthError::networkFailure();
    if (!reply.ok())
        co_return reply.error();
    // Replies may come back in any order: only the sign-in started last (and not signed out
    // since) may become the current user, whose token the database connection takes.
    if (call != _signInCall)
        co_return signInReplaced();
    _user = AuthUser{text(reply.value(), "localId"), text(reply.value(), "displayName"), text(reply.value(), "email"),
                     reply.value().value(QStringLiteral("emailVerified")).toBool(), providerId};
    emit currentUserChanged();
    // Must come before lookup, which sends the _idToken stored here. Listeners hear of the new
    // user first and of its token second.
    adoptTokens(reply.value());
    // The sign-in reply lacks some fields (the e-mail-verified flag of a password account): look it up.
    auto account = co_await lookup();
    // `self` is tested first, since _signInCall may not be read once the client is deleted.
    if (!self || call != _signInCall)
        co_return signInReplaced();
    co_return account;
}

// Asks the service for the current account and updates the stored user, signalling only when
// something differs. Both signIn and reload depend on it.
QCoro::Task<AuthResult<AuthUser>> AuthClient::lookup()
{
    if (!_user)
        co_return noCurrentUser();
    QPointer<AuthClient> self(this);
    const QString uid = _user->uid;
    // Braced lists stay out of co_await expressions: g++ 12 miscompiles them.
    const QJsonObject body{{"idToken", _idToken}};
    auto reply = co_await postJson(*_network, accountsUrl(QStringLiteral("lookup")), body);
    // The answer describes the account asked about: never merged into another that signed in since.
    if (!self || !_user || _user->uid != uid)
        co_return noCurrentUser();
    if (!reply.ok())
        co_return reply.error();
    const QJsonObject account = reply.value().value(QStringLiteral("users")).toArray().first().toObject();
    // Starts from a copy so that uid and providerId, which are not read from this reply, keep
    // their values.
    AuthUser user = *_user;
    user.displayName = text(account, "displayName");
    user.email = text(account, "email");
    user.emailVerified = account.value(QStringLiteral("emailVerified")).toBool();
    if (user != *_user) {
        _user = user;
        emit currentUserChanged();
    }
    co_return user;
}

QCoro::Task<AuthResult<AuthUser>> AuthClient::reload() { return lookup(); }

QCoro::Task<AuthStatus> AuthClient::sendEmailVerification()
{
    if (!_user)
        co_return noCurrentUser();
    // The ID token tells the service which account to write to, so no address is sent; the
    // password reset below works without a signed-in user and names the e-mail instead.
    const QJsonObject body{{"requestType", "VERIFY_EMAIL"}, {"idToken", _idToken}};
    auto reply = co_await postJson(*_network, accountsUrl(QStringLiteral("sendOobCode")), body);
    if (!reply.ok())
        co_return reply.error();
    co_return Done{};
}

QCoro::Task<AuthStatus> AuthClient::sendPasswordResetEmail(QString email)
{
    const QJsonObject body{{"requestType", "PASSWORD_RESET"}, {"email", email}};
    auto reply = co_await postJson(*_network, accountsUrl(QStringLiteral("sendOobCode")), body);
    if (!reply.ok())
        co_return reply.error();
    co_return Done{};
}

QCoro::Task<AuthResult<AuthUser>> AuthClient::updateDisplayName(QString displayName)
{
    return update({{"displayName", displayName}});
}

QCoro::Task<AuthResult<AuthUser>> AuthClient::updatePassword(QString newPassword)
{
    return update({{"password", newPassword}});
}

QCoro::Task<AuthStatus> AuthClient::deleteAccount()
{
    if (!_user)
        co_return noCurrentUser();
    QPointer<AuthClient> self(this);
    const QString uid = _user->uid;
    const QJsonObject body{{"idToken", _idToken}};
    auto reply = co_await postJson(*_network, accountsUrl(QStringLiteral("delete")), body);
    if (!self)
        co_return AuthError::networkFailure();
    if (!reply.ok())
        co_return reply.error();
    // Signs out only if the deleted account is still the current one; a user who signed in as
    // someone else during the request stays signed in.
    if (_user && _user->uid == uid)
        signOut();
    co_return Done{};
}

QCoro::Task<AuthResult<AuthUser>> AuthClient::update(QJsonObject fields)
{
    if (!_user)
        co_return noCurrentUser();
    // The callers pass just the fields to change; the token that identifies the account and the
    // request for new tokens are added here for all of them.
    fields.insert(QStringLiteral("idToken"), _idToken);
    fields.insert(QStringLiteral("returnSecureToken"), true);
    QPointer<AuthClient> self(this);
    auto reply = co_await postJson(*_network, accountsUrl(QStringLiteral("update")), fields);
    if (!self || !_user)
        co_return noCurrentUser();
    if (!reply.ok())
        co_return reply.error();
    AuthUser user = *_user;
    user.displayName = text(reply.value(), "displayName");
    // When the reply does not carry the flag, the value already known is kept.
    user.emailVerified = reply.value().value(QStringLiteral("emailVerified")).toBool(user.emailVerified);
    if (user != *_user) {
        _user = user;
        emit currentUserChanged();
    }
    adoptTokens(reply.value());
    co_return user;
}

QCoro::Task<AuthResult<QString>> AuthClient::getIdToken(bool forceRefresh)
{
    if (!_user)
        co_return noCurrentUser();
    // With 299 seconds left the token is refreshed first, with 300 it is returned as it is. A
    // token issued for less than five minutes is therefore refreshed at each call.
    const bool expiring = QDateTime::currentDateTimeUtc().secsTo(_idTokenExpiry) < kRefreshMarginS;
    if (forceRefresh || expiring) {
        auto refreshed = co_await refresh();
        if (!refreshed.ok())
            co_return refreshed.error();
    }
    co_return _idToken;
}

QCoro::Task<> AuthClient::RefreshWhenDue() { (void)co_await refresh(); }

// Trades the refresh token for a new ID token, both for the timer and for getIdToken. A network
// failure arms another try in 30 seconds; after any other error reply the timer is left alone.
QCoro::Task<AuthStatus> AuthClient::refresh()
{
    if (_refreshToken.isEmpty())
        co_return noCurrentUser();
    QUrl url = _serviceUrl;
    url.setPath(url.path() + QStringLiteral("/securetoken.googleapis.com/v1/token"));
    url.setQuery(QStringLiteral("key=") + QString::fromLatin1(QUrl::toPercentEncoding(_apiKey)));
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    form.addQueryItem(QStringLiteral("refresh_token"), _refreshToken);
    QPointer<AuthClient> self(this);
    auto reply = co_await postForm(*_network, url, form);
    if (!self)
        co_return AuthError::networkFailure();
    if (!reply.ok()) {
        log::warning("ID token refresh failed: " + reply.error().code.toStdString());
        // A refused grant will not start working again; a network failure may, so try later.
        if (reply.error().code == QLatin1String("NETWORK_ERROR"))
            _refreshTimer.start(std::chrono::seconds(30));
        co_return reply.error();
    }
    adoptTokens(reply.value());
    co_return Done{};
}

// Takes both spellings of the fields: the account methods answer with idToken, refreshToken and
// expiresIn, the token endpoint with access_token, refresh_token and expires_in. A reply without
// an ID token changes nothing, not even the timer.
void AuthClient::adoptTokens(const QJsonObject& reply)
{
    const QString idToken =
        reply.contains(QStringLiteral("idToken")) ? text(reply, "idToken") : text(reply, "access_token");
    if (idToken.isEmpty())
        return;
    const QString refreshToken =
        reply.contains(QStringLiteral("refreshToken")) ? text(reply, "refreshToken") : text(reply, "refresh_token");
    const QString expiresIn =
        reply.contains(QStringLiteral("expiresIn")) ? text(reply, "expiresIn") : text(reply, "expires_in");
    // A reply without a refresh token leaves the earlier one in use.
    if (!refreshToken.isEmpty())
        _refreshToken = refreshToken;
    _idTokenExpiry = QDateTime::currentDateTimeUtc().addSecs(expiresIn.toLongLong());
    // Compared before the assignment below overwrites the old token. An identical token still
    // renews the expiry and the timer, but is not announced.
    const bool changed = idToken != _idToken;
    _idToken = idToken;
    scheduleRefresh();
    if (changed)
        emit idTokenChanged(_idToken);
}

void AuthClient::scheduleRefresh()
{
    const qint64 remainingS = QDateTime::currentDateTimeUtc().secsTo(_idTokenExpiry);
    // Short-lived tokens (under ten minutes) are refreshed half-way through instead.
    const qint64 margin = std::min(kRefreshMarginS, remainingS / 2);
    // A token valid for 3600 seconds gives a margin of 300 and a refresh after 3300; one of 400
    // seconds gives a margin of 200 and a refresh after 200. The floor of 1 second covers a token
    // that has already expired, where the difference is zero or negative.
    _refreshTimer.start(std::chrono::seconds(std::max<qint64>(remainingS - margin, 1)));
}

void AuthClient::signOut()
{
    ++_signInCall; // a sign-in still under way never signs the user back in
    // Remembered before the reset so that signing out twice signals once. User, refresh token and
    // timer are cleared ahead of either signal, so a slot that reads the client finds nobody
    // signed in.
    const bool hadUser = _user.has_value();
    _user.reset();
    _refreshToken.clear();
    _idTokenExpiry = {};
    _refreshTimer.stop();
    if (!_idToken.isEmpty()) {
        _idToken.clear();
        emit idTokenChanged(_idToken);
    }
    if (hadUser)
        emit currentUserChanged();
}

} // namespace quorrel::platform::auth
