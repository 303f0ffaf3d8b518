#pragma once
// The app's client of the sign-in service: the REST calls of the identity API over QtNetwork, the
// current user, and the current ID token, refreshed five minutes before it expires.
//
// Thread-safety: create and use on one thread (the main loop); every result and signal comes back
// on that thread.

#include "platform/auth/AuthError.h"
#include "platform/auth/AuthUser.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace quorrel::platform::auth {

class AuthClient : public QObject {
    Q_OBJECT
public:
    // `serviceUrl`: the server's base URL ("http://127.0.0.1:9099"); the identity and token paths
    // are appended to it. `apiKey` is sent as the `key` parameter, as the hosted service wants it.
    AuthClient(QUrl serviceUrl, QString apiKey, QObject* parent = nullptr);
    ~AuthClient() override;

    // Each sign-in call replaces the current user and token on success, and then looks the account
    // up, so the result carries the e-mail-verified flag and display name. A call that another
    // sign-in (or signOut) started after it has replaced fails with code "SIGN_IN_REPLACED" and
    // leaves the current user alone, whatever order the replies arrive in.
    [[nodiscard]] QCoro::Task<AuthResult<AuthUser>> signUp(QString email, QString password);
    [[nodiscard]] QCoro::Task<AuthResult<AuthUser>> signInWithPassword(QString email, QString password);
    [[nodiscard]] QCoro::Task<AuthResult<AuthUser>> signInWithGoogleIdToken(QString googleIdToken);

    // Asks the service to mail `email` a link for choosing a new password; nobody need be signed
    // in. The service answers the same for an address without an account (unless an operator turned
    // that protection off), so success says only that the request was taken.
    [[nodiscard]] QCoro::Task<AuthStatus> sendPasswordResetEmail(QString email);

    // Calls for the current user; they fail with code "NO_CURRENT_USER" when nobody is signed in.
    [[nodiscard]] QCoro::Task<AuthStatus> sendEmailVerification();
    [[nodiscard]] QCoro::Task<AuthResult<AuthUser>> reload();
    [[nodiscard]] QCoro::Task<AuthResult<AuthUser>> updateDisplayName(QString displayName);
    [[nodiscard]] QCoro::Task<AuthResult<AuthUser>> updatePassword(QString newPassword);
    // Deletes the current user's account (it needs a sign-in of the last five minutes, else
    // "CREDENTIAL_TOO_OLD_LOGIN_AGAIN"); once deleted, nobody is signed in.
    [[nodiscard]] QCoro::Task<AuthStatus> deleteAccount();

    // The current ID token, refreshed first when `forceRefresh` or when it expires within 5 minutes.
    [[nodiscard]] QCoro::Task<AuthResult<QString>> getIdToken(bool forceRefresh = false);

    // Forgets the current user locally (the service keeps no session to end).
    void signOut();

    [[nodiscard]] std::optional<AuthUser> currentUser() const { return _user; }
    // Empty when nobody is signed in.
    [[nodiscard]] QString idToken() const { return _idToken; }
    [[nodiscard]] QDateTime idTokenExpiry() const { return _idTokenExpiry; }

signals:
    // After every change of the ID token: sign-in, refresh, profile or password update, sign-out
    // (then with an empty token).
    void idTokenChanged(const QString& idToken);
    void currentUserChanged();

private:
    [[nodiscard]] QCoro::Task<AuthResult<AuthUser>> signIn(QString method, QJsonObject body, QString providerId);
    [[nodiscard]] QCoro::Task<AuthResult<AuthUser>> lookup();
    [[nodiscard]] QCoro::Task<AuthResult<AuthUser>> update(QJsonObject fields);
    [[nodiscard]] QCoro::Task<AuthStatus> refresh();
    // The timed refresh: its outcome is logged and the next try armed by refresh() itself.
    [[nodiscard]] QCoro::Task<> RefreshWhenDue();
    [[nodiscard]] QUrl accountsUrl(const QString& method) const;
    // Takes idToken / refreshToken / expiresIn (or their snake_case forms) from a reply.
    void adoptTokens(const QJsonObject& reply);
    void scheduleRefresh();

    QUrl _serviceUrl;
    QString _apiKey;
    std::unique_ptr<QNetworkAccessManager> _network;
    std::optional<AuthUser> _user;
    QString _idToken;
    QString _refreshToken;
    QDateTime _idTokenExpiry;
    QTimer _refreshTimer;
    std::uint64_t _signInCall = 0; // the sign-in started last; signOut counts as one
};

} // namespace quorrel::platform::auth
