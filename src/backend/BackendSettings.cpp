/*
 * Turns the application's configuration, a server address and a profile into the settings one
 * backend object is built from. Fields not assigned here keep the defaults declared in the struct.
 */
#include "backend/BackendSettings.h"

#include "platform/config/AppConfig.h"
#include "platform/credentials/CredentialStore.h"

namespace quorrel::backend {

BackendSettings BackendSettings::FromConfig(const config::AppConfig& config, const QUrl& serverUrl,
                                            const QString& profile)
{
    BackendSettings settings;
    settings.serverUrl = serverUrl;
    settings.cipherKey = config.cipherKey;
    settings.dataFolder = config.dataFolder;
    settings.credentialService = platform::credentials::CredentialStore::serviceNameForProfile(profile);
    settings.google.clientId = QString::fromStdString(config.googleWebClientId);
    settings.google.clientSecret = QString::fromStdString(config.googleClientSecret);
    // An empty endpoint is skipped so that the value GoogleSignInSettings starts with stays in
    // place instead of being replaced by an empty URL.
    if (!config.googleAuthorizationEndpoint.empty())
        settings.google.authorizationUrl = QUrl(QString::fromStdString(config.googleAuthorizationEndpoint));
    if (!config.googleTokenEndpoint.empty())
        settings.google.tokenUrl = QUrl(QString::fromStdString(config.googleTokenEndpoint));
    return settings;
}

} // namespace quorrel::backend
