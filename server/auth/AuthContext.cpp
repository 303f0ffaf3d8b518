#include "server/auth/AuthContext.h"

#include "server/auth/Jws.h"
#include "server/auth/RestError.h"
#include "server/auth/Secrets.h"

#include <sys/stat.h>

namespace quorrel::server::auth {

namespace {

std::filesystem::path prepareDataFolder(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    return folder;
}

std::filesystem::path mailFolderFor(const AuthSettings& settings, const std::filesystem::path& dataFolder)
{
    if (settings.mailFolder.empty())
        return dataFolder / "mail";
    return settings.mailFolder.is_absolute() ? settings.mailFolder : dataFolder / settings.mailFolder;
}

} // namespace

RestError userDisabledError() { return {"USER_DISABLED : The user account has been disabled by an administrator."}; }

AuthContext::AuthContext(AuthSettings settingsIn, const std::filesystem::path& dataFolder, Clock clockIn)
    : settings(std::move(settingsIn))
    , clock(std::move(clockIn))
    , store(prepareDataFolder(dataFolder) / "auth.sqlite")
    , hasher(settings.maxConcurrentHashes)
    , idTokens(loadOrCreatePrivateKey(dataFolder / "auth-signing-key.pem"), settings.projectId,
               settings.idTokenLifetime, clock)
    , google(settings.googleKeysFile, settings.googleClientIds, clock)
    , accountFailures(settings.maxFailuresPerAccount, settings.failureWindow)
    , addressFailures(settings.maxFailuresPerAddress, settings.failureWindow)
    , outbox(SmtpRelay{settings.smtpUrl, settings.smtpUser, settings.smtpPassword}, mailFolderFor(settings, dataFolder))
{
    // The store holds password hashes and token hashes: keep it to the server's user.
    ::chmod((dataFolder / "auth.sqlite").c_str(), 0600);
}

Session AuthContext::startSession(const Account& account, const std::string& signInProvider)
{
    const std::int64_t authTime = toSeconds(clock());
    Session session;
    session.refreshToken = randomSecret();
    store.addRefreshGrant(secretHash(session.refreshToken), RefreshGrant{account.uid, signInProvider, authTime});
    session.idToken = idTokens.issue(account, signInProvider, authTime);
    session.expiresInS = idTokens.lifetime().count();
    return session;
}

TokenVerdict AuthContext::verifyIdToken(std::string_view token)
{
    TokenVerdict verdict = idTokens.verify(token);
    if (!verdict.ok())
        return verdict;
    auto account = store.findByUid(verdict.identity->uid);
    if (!account)
        return TokenVerdict{std::nullopt, TokenRejection::UnknownAccount};
    if (account->disabled)
        return TokenVerdict{std::nullopt, TokenRejection::AccountDisabled};
    return verdict;
}

Account AuthContext::callerAccount(const nlohmann::json& body)
{
    const std::string token = stringField(body, "idToken");
    if (token.empty())
        throw RestError{"MISSING_ID_TOKEN"};
    TokenVerdict verdict = idTokens.verify(token);
    if (!verdict.ok())
        throw RestError{verdict.rejection == TokenRejection::Expired ? "TOKEN_EXPIRED" : "INVALID_ID_TOKEN"};
    auto account = store.findByUid(verdict.identity->uid);
    if (!account)
        throw RestError{"USER_NOT_FOUND"};
    if (account->disabled)
        throw userDisabledError();
    return *account;
}

} // namespace quorrel::server::auth
