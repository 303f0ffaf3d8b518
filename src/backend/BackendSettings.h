#pragma once
// Where one backend object connects and keeps its files. Each backend object gets its own
// settings, so several (one per test user) can live in one process.
// Plain value.

#include "platform/google/GoogleSignIn.h"
#include "platform/tree/ConnectionOptions.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace quorrel::config {
struct AppConfig;
}
namespace quorrel::platform::credentials {
class CredentialStore;
}

namespace quorrel::backend {

struct BackendSettings {
    QUrl serverUrl;                             // the server playing both hosted services
    QString apiKey = QStringLiteral("quorrel"); // public project key the sign-in calls carry
    std::string cipherKey;                      // message cipher key; empty keeps the one installed
    std::filesystem::path dataFolder;           // holds the message cache "messages.json"
    QString credentialService;                  // the protected store's service name for this profile
    // The installation's protected store, owned by the app, which outlives the backend object; when
    // null the backend opens its own under `credentialService` (tests with one backend per user).
    platform::credentials::CredentialStore* credentialStore = nullptr;
    platform::google::GoogleSignInSettings google;               // Google account sign-in (client id, endpoints)
    platform::google::GoogleSignIn::BrowserOpener googleBrowser; // shows the Google page; empty: the system browser
    tree::ConnectionOptions connection;                          // database reconnect and keep-alive tunables
    // How long a message still being read holds back the messages listed after it in its chat;
    // then they are shown, and it is shown when it arrives.
    std::chrono::milliseconds messageHoldBack{std::chrono::seconds(3)};
    // Where new short codes come from; empty: the system's secure random source (tests set one
    // to make codes meet).
    std::function<std::string()> shortCodeSource;

    // The settings of one installation. `serverUrl` is the address to use (the configured one,
    // or the embedded server's when none is configured); `profile` picks the credential entries.
    [[nodiscard]] static BackendSettings FromConfig(const config::AppConfig& config, const QUrl& serverUrl,
                                                    const QString& profile = {});
};

} // namespace quorrel::backend
