#pragma once
// Interactive Google account sign-in on the device: the OAuth 2.0 authorization-code flow with PKCE
// (S256) in the system browser, with the redirect caught on a loopback port. Yields the Google ID
// token (`id_token` of the token response) for the sign-in service.
//
// Thread-safety: create and use on the main loop; results arrive there.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace quorrel::platform::google {

struct GoogleSignInSettings {
    QString clientId;     // the app's OAuth web client id (build-time setting)
    QString clientSecret; // sent to the token endpoint when the client type needs one; may be empty
    QUrl authorizationUrl = QUrl(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth"));
    QUrl tokenUrl = QUrl(QStringLiteral("https://oauth2.googleapis.com/token"));
    QString scope = QStringLiteral("openid email profile");
    quint16 redirectPort = 0; // 0: any free loopback port
};

struct GoogleSignInResult {
    enum class Status { Succeeded, Cancelled, Failed };
    Status status = Status::Failed;
    QString idToken; // set when Succeeded
    QString message; // Spanish text for Cancelled and Failed
    // For Failed: the step that failed ("exchanging the code at the token endpoint") and the
    // underlying errors behind the message (the provider's error code, the network's text), for
    // the debug text.
    QString step;
    QStringList innerErrors;

    [[nodiscard]] bool ok() const { return status == Status::Succeeded; }
};

class GoogleSignIn : public QObject {
    Q_OBJECT
public:
    // Shows the authorization page; false when no browser could be opened.
    using BrowserOpener = std::function<bool(const QUrl&)>;

    explicit GoogleSignIn(GoogleSignInSettings settings, QObject* parent = nullptr);
    ~GoogleSignIn() override;

    // Opens the browser by default with QDesktopServices; tests put a "browser" of their own here.
    void setBrowserOpener(BrowserOpener opener);

    // Runs one sign-in. A second call while one runs cancels the first.
    [[nodiscard]] QCoro::Task<GoogleSignInResult> signIn();
    // Ends a running sign-in with Status::Cancelled (e.g. the user closed the sign-in screen).
    void cancel();

    // The Spanish texts of the outcomes, for callers and tests that compare them.
    static QString cancelledMessage();
    static QString networkFailureMessage();

signals:
    void cancelRequested();

private:
    GoogleSignInSettings _settings;
    BrowserOpener _openBrowser;
};

} // namespace quorrel::platform::google
