/*
 * Signs a user in with Google through the browser and returns the ID token. signIn is one
 * coroutine with a fixed order of steps: listen on a loopback port, build the authorization
 * address, open the browser, wait for the redirect, check it, and exchange its code for tokens.
 * The first wait ends through a RedirectWait, the second when the network reply finishes, and
 * cancel reaches both through the cancelRequested signal. The listener, the flow and the PKCE pair
 * live in the coroutine's frame, so they last until it returns.
 */
#include "platform/google/GoogleSignIn.h"

#include "platform/google/Pkce.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QDesktopServices>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace quorrel::platform::google {

namespace {

// In milliseconds, so 30 seconds without any data moving aborts the token request. If no HTTP
// status had arrived by then, signIn reports a network failure.
constexpr int kTokenTransferTimeoutMs = 30000;

// Marks an outcome that came from cancel rather than from the browser, since both travel to signIn
// as the same kind of map.
const QString kCancelledKey = QStringLiteral("quorrel_cancelled");

// Shown to people: in the app's language now, since some are filled in with what Google said.
QString text(const char* spanish) { return QCoreApplication::translate("Notices", spanish); }

GoogleSignInResult failed(const QString& message, const QString& step, QStringList innerErrors = {})
{
    // Callers pass the provider's error code and description without testing them; whichever is
    // empty is dropped here.
    innerErrors.removeAll(QString());
    return GoogleSignInResult{GoogleSignInResult::Status::Failed, {}, message, step, std::move(innerErrors)};
}

GoogleSignInResult cancelled()
{
    return GoogleSignInResult{GoogleSignInResult::Status::Cancelled, {}, GoogleSignIn::cancelledMessage()};
}

// Values that came through the loopback redirect may still be percent-encoded (Qt keeps
// delimiters such as %2F encoded); authorization codes and states never hold a literal '%'.
QString decoded(const QVariant& value) { return QUrl::fromPercentEncoding(value.toString().toUtf8()); }

// Names and values are encoded separately, so an '&', '=' or '+' inside a value cannot be taken
// for form syntax. The fields code = "4/0A" and client_id = "x" give "code=4%2F0A&client_id=x".
QByteArray formBody(const QList<std::pair<QString, QString>>& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

// Converts the provider's error answer ("error", "error_description") into the failure sentence.
QString providerReason(const QVariantMap& answer)
{
    // The description is preferred because it is meant to be read; the bare error code is the
    // fallback, and the result is empty when the answer has neither.
    const QString description = answer.value(QStringLiteral("error_description")).toString();
    return description.isEmpty() ? answer.value(QStringLiteral("error")).toString() : description;
}

// The flow builds the authorization address (client, scope, state, PKCE) and takes the redirect;
// the code exchange stays with GoogleSignIn (see signIn), so the flow is not granted.
class AuthorizationRequest : public QOAuth2AuthorizationCodeFlow {
public:
    using QOAuth2AuthorizationCodeFlow::buildAuthenticateUrl;
};

} // namespace

// Ends the wait for the browser's redirect, either with its query or with the app's cancel.
class RedirectWait : public QObject {
    Q_OBJECT
public:
    // Empty until the wait has ended. signIn tests it before suspending and reads it afterwards.
    std::optional<QVariantMap> outcome;

    void finish(const QVariantMap& data)
    {
        // The first outcome wins. A cancel during the token exchange also arrives here, because
        // the connection lasts as long as the wait object, and must not replace the redirect's
        // query.
        if (outcome)
            return;
        // Stored before the signal, because the coroutine that ended() wakes reads it straight
        // away.
        outcome = data;
        emit ended();
    }

signals:
    void ended();
};

GoogleSignIn::GoogleSignIn(GoogleSignInSettings settings, QObject* parent)
    : QObject(parent), _settings(std::move(settings)),
      _openBrowser([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
}

// Gives a suspended sign-in its Cancelled outcome while the signal can still be delivered;
// otherwise it would go on waiting for a redirect.
GoogleSignIn::~GoogleSignIn() { cancel(); }

// A sign-in that is already running keeps the opener it copied; the new one serves from the next
// signIn on.
void GoogleSignIn::setBrowserOpener(BrowserOpener opener) { _openBrowser = std::move(opener); }

void GoogleSignIn::cancel() { emit cancelRequested(); }

QString GoogleSignIn::cancelledMessage()
{
    return text(QT_TRANSLATE_NOOP("Notices", "Has cancelado el inicio de sesión con Google."));
}

QString GoogleSignIn::networkFailureMessage()
{
    return text(QT_TRANSLATE_NOOP("Notices",
                                  "No se ha podido conectar con Google. Comprueba tu conexión e inténtalo de nuevo."));
}

// The wait for the browser has no time limit: it ends with a redirect or with cancel. Only the
// token request that follows has a timeout.
QCoro::Task<GoogleSignInResult> GoogleSignIn::signIn()
{
    // This must come before the connections to cancelRequested made further down, or the new
    // sign-in would cancel itself.
    cancel(); // only one sign-in at a time
    // The coroutine may outlive this object once cancelled, so it works on copies.
    const GoogleSignInSettings settings = _settings;
    const BrowserOpener openBrowser = _openBrowser;

    if (settings.clientId.isEmpty())
        co_return failed(
            text(QT_TRANSLATE_NOOP("Notices",
                                   "El inicio de sesión con Google no está configurado en esta versión de la app.")),
            QStringLiteral("reading the Google client id (none configured)"));

    QOAuthHttpServerReplyHandler redirect(QHostAddress(QHostAddress::LocalHost), settings.redirectPort);
    if (!redirect.isListening())
        co_return failed(
            text(QT_TRANSLATE_NOOP("Notices",
                                   "No se ha podido preparar el inicio de sesión con Google en este dispositivo.")),
            QStringLiteral("listening for the redirect on the loopback port %1").arg(settings.redirectPort));
    redirect.setCallbackText(text(QT_TRANSLATE_NOOP("Notices", "Has vuelto a Quorrel. Ya puedes cerrar esta página.")));

    // Declared before the flow because the flow's parameter function holds a reference to it, and
    // locals are destroyed in reverse order. Only the challenge goes through the browser; the
    // verifier is kept for the token request, where it proves that both requests come from the
    // same client.
    const PkcePair pkce = makePkcePair();
    AuthorizationRequest flow;
    // The flow takes its redirect address from this handler. The exchange sends the same callback
    // address again, because OAuth 2.0 requires the two to match.
    flow.setReplyHandler(&redirect);
    flow.setClientIdentifier(settings.clientId);
    flow.setAuthorizationUrl(settings.authorizationUrl);
    flow.setAccessTokenUrl(settings.tokenUrl);
    flow.setScope(settings.scope);
    flow.setModifyParametersFunction([&pkce](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* parameters) {
        // The function can be called for other stages as well, and the challenge belongs only in
        // the authorization request.
        if (stage != QAbstractOAuth::Stage::RequestingAuthorization)
            return;
        parameters->insert(QStringLiteral("code_challenge"), QString::fromLatin1(pkce.challenge));
        parameters->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    });
    const QUrl authorizationPage = flow.buildAuthenticateUrl();

    RedirectWait wait;
    // Both connections are made before the browser opens, so a quick redirect or cancel is not
    // lost. With wait as the receiver, they disappear when it is destroyed.
    connect(&flow, &QAbstractOAuth2::authorizationCallbackReceived, &wait, &RedirectWait::finish);
    connect(this, &GoogleSignIn::cancelRequested, &wait, [&wait] { wait.finish(QVariantMap{{kCancelledKey, true}}); });

    if (!openBrowser(authorizationPage))
        co_return failed(
            text(QT_TRANSLATE_NOOP("Notices", "No se ha podido abrir el navegador para iniciar sesión con Google.")),
            QStringLiteral("opening the browser at the authorization page"));
    // The outcome may already be there if the opener delivered the redirect or a cancel before
    // returning. Awaiting ended() then would never finish, as the signal has already been sent.
    if (!wait.outcome)
        co_await qCoro(&wait, &RedirectWait::ended);
    const QVariantMap answer = *wait.outcome;

    if (answer.contains(kCancelledKey))
        co_return cancelled();
    const QString error = answer.value(QStringLiteral("error")).toString();
    // This is the code the provider sends when the person declines on the consent page, so it
    // counts as a cancel and not as a failure.
    if (error == QLatin1String("access_denied"))
        co_return cancelled();
    if (!error.isEmpty())
        co_return failed(text(QT_TRANSLATE_NOOP("Notices", "Google no ha permitido el inicio de sesión: %1"))
                             .arg(providerReason(answer)),
                         QStringLiteral("authorization at %1").arg(settings.authorizationUrl.host()),
                         {error, answer.value(QStringLiteral("error_description")).toString()});
    // The state ties the redirect to this sign-in; anything else may be a forged request.
    if (decoded(answer.value(QStringLiteral("state"))) != flow.state())
        co_return failed(
            text(QT_TRANSLATE_NOOP("Notices", "La respuesta de Google no corresponde a este inicio de sesión.")),
            QStringLiteral("checking the state of the redirect"));
    const QString code = decoded(answer.value(QStringLiteral("code")));
    if (code.isEmpty())
        co_return failed(text(QT_TRANSLATE_NOOP("Notices", "Google no ha devuelto ningún código de autorización.")),
                         QStringLiteral("reading the authorization code of the redirect"));

    // The token exchange is done here rather than by the flow: Qt 6.4 drops token-endpoint
    // errors without a signal, which would leave the sign-in waiting forever.
    QList<std::pair<QString, QString>> fields = {
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code"), code},
        {QStringLiteral("redirect_uri"), redirect.callback()},
        {QStringLiteral("client_id"), settings.clientId},
        {QStringLiteral("code_verifier"), QString::fromLatin1(pkce.verifier)},
    };
    // Left out altogether when empty, for client types that have no secret.
    if (!settings.clientSecret.isEmpty())
        fields.append({QStringLiteral("client_secret"), settings.clientSecret});

    // Declared before the reply so that it is destroyed after it.
    QNetworkAccessManager network;
    QNetworkRequest request(settings.tokenUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(kTokenTransferTimeoutMs);
    std::unique_ptr<QNetworkReply> reply(network.post(request, formBody(fields)));
    bool cancelledDuringExchange = false;
    connect(this, &GoogleSignIn::cancelRequested, reply.get(), [&cancelledDuringExchange, &reply] {
        // Set before abort(), which makes the reply finish and so ends the wait below. Without the
        // flag, the aborted request would look like a network failure.
        cancelledDuringExchange = true;
        reply->abort();
    });
    co_await qCoro(reply.get()).waitForFinished();
    if (cancelledDuringExchange)
        co_return cancelled();

    const QString exchangeStep =
        QStringLiteral("exchanging the code at %1").arg(settings.tokenUrl.toString(QUrl::RemoveQuery));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    // No status means that no HTTP answer arrived, as with a failed name lookup or a refused
    // connection. An answer with an error status goes on, because its body may say what went
    // wrong.
    if (!status.isValid())
        co_return failed(networkFailureMessage(), exchangeStep, {reply->errorString()});
    const QVariantMap tokens = document.object().toVariantMap();
    // Integer division keeps the status class: 200 gives 2 and passes, 400 gives 4 and fails. A
    // 502 with an HTML body parses to an empty map, so the reason comes from the reply; a 400 with
    // a JSON error gives the provider's own reason.
    if (tokens.contains(QStringLiteral("error")) || status.toInt() / 100 != 2) {
        const QString reason = tokens.isEmpty() ? reply->errorString() : providerReason(tokens);
        co_return failed(
            text(QT_TRANSLATE_NOOP("Notices", "Google no ha entregado el token de identidad: %1")).arg(reason),
            exchangeStep,
            {tokens.value(QStringLiteral("error")).toString(), QStringLiteral("HTTP %1").arg(status.toInt()),
             reply->errorString()});
    }
    // The ID token is the only part of the answer that is kept. OpenID Connect providers include
    // it when the scope contains "openid", so a changed scope setting can lead to the failure
    // below.
    const QString idToken = tokens.value(QStringLiteral("id_token")).toString();
    if (idToken.isEmpty())
        co_return failed(text(QT_TRANSLATE_NOOP("Notices", "La respuesta de Google no incluye el token de identidad.")),
                         QStringLiteral("reading the token response"));
    co_return GoogleSignInResult{GoogleSignInResult::Status::Succeeded, idToken, {}};
}

} // namespace quorrel::platform::google

#include "GoogleSignIn.moc"
