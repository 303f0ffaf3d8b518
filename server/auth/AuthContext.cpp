/*
 * Opens the account store and signing key, builds the shared helpers from the settings, and
 * carries out the session steps. A session starts with a refresh grant in the store and a signed
 * ID token. Checking a token goes the other way: idTokens.verify first, then the account's current
 * state in the store, so disabling or revoking takes effect on tokens already handed out.
 * endSessions moves the time bound that those checks compare with.
 */
#include "server/auth/AuthContext.h"

#include "server/auth/Jws.h"
#include "server/auth/PgAccountStore.h"
#include "server/auth/RestError.h"
#include "server/auth/Secrets.h"
#include "server/auth/SqliteAccountStore.h"

namespace quorrel::server::auth {

namespace {

std::filesystem::path prepareDataFolder(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

// The accounts and the signing key: this server's own files, or the cluster's PostgreSQL.
struct AuthContext::Storage {
    std::unique_ptr<AccountStore> store;
    PkeyPtr signingKey;
};

AuthContext::Storage AuthContext::openStorage(const AuthSettings& settings, const std::filesystem::path& dataFolder)
{
    prepareDataFolder(dataFolder);
    if (settings.sharedStoreUrl.empty())
        return {std::make_unique<SqliteAccountStore>(dataFolder / "auth.sqlite"),
                loadOrCreatePrivateKey(dataFolder / "auth-signing-key.pem")};
    // The RSA generator is passed as a callback, so a key is made only if signingKeyPem calls it.
    // The store must be open first, since the key comes from it.
    auto store = std::make_unique<PgAccountStore>(settings.sharedStoreUrl, "storage.url");
    auto key = privateKeyFromPem(store->signingKeyPem([] { return privateKeyPem(generateRsaKey().get()); }),
                                 "the shared signing key in PostgreSQL");
    return {std::move(store), std::move(key)};
}

RestError userDisabledError() { return {"USER_DISABLED : The user account has been disabled by an administrator."}; }

RestError tooManyAttemptsError()
{
    return {"TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled due to many failed "
            "login attempts. You can immediately restore it by resetting your password or you can try again later."};
}

// settingsIn is copied, not moved, because openStorage reads it in the same argument list and the
// order of evaluation there is not fixed.
AuthContext::AuthContext(AuthSettings settingsIn, const std::filesystem::path& dataFolder, Clock clockIn)
    : AuthContext(settingsIn, dataFolder, std::move(clockIn), openStorage(settingsIn, dataFolder))
{
}

// Members are initialised in the order the class declares them. The later ones read the members
// settings and clock, as the parameters have been moved from by then, and store can refer to
// *_store only once _store holds the object.
AuthContext::AuthContext(AuthSettings settingsIn, const std::filesystem::path& dataFolder, Clock clockIn,
                         Storage&& storage)
    : settings(std::move(settingsIn)), clock(std::move(clockIn)), _store(std::move(storage.store)), store(*_store),
      hasher(settings.maxConcurrentHashes),
      idTokens(std::move(storage.signingKey), settings.projectId, settings.idTokenLifetime, clock),
      google(settings.googleKeysFile, settings.googleClientIds, clock),
      accountFailures(settings.maxFailuresPerAccount, settings.failureWindow),
      addressFailures(settings.maxFailuresPerAddress, settings.failureWindow),
      addressSignUps(settings.maxSignUpsPerAddress, settings.signUpWindow),
      accountMails(settings.maxMailsPerAccount, settings.mailWindow),
      addressMails(settings.maxMailsPerAddress, settings.mailWindow),
      outbox(SmtpRelay{settings.smtpUrl, settings.smtpUser, settings.smtpPassword}, mailFolderFor(settings, dataFolder))
{
}

AuthContext::~AuthContext() = default;

Session AuthContext::startSession(const Account& account, const std::string& signInProvider,
                                  std::optional<std::int64_t> authTimeS)
{
    const std::int64_t authTime = authTimeS.value_or(toSeconds(clock()));
    Session session;
    // The plain refresh token goes only into the returned session; the store gets its hash, so a
    // lookup has to hash the presented token the same way.
    session.refreshToken = randomSecret();
    store.addRefreshGrant(secretHash(session.refreshToken), RefreshGrant{account.uid, signInProvider, authTime});
    session.idToken = idTokens.issue(account, signInProvider, authTime);
    session.expiresInS = idTokens.lifetime().count();
    return session;
}

// With the clock at 1000 s the bound becomes 1001: a token issued at 1000 is refused, one issued
// at 1001 passes. The caller's account is changed as well, so its copy agrees with the store.
void AuthContext::endSessions(Account& account)
{
    // Tokens from this very second are older than the change, so validity starts at the next.
    account.tokensValidSinceS = toSeconds(clock()) + 1;
    store.revokeSessions(account.uid, account.tokensValidSinceS);
}

namespace {

// A token without "iat" counts as issued at 0, so it is refused once the account has any positive
// valid-since time.
std::int64_t issuedAt(const VerifiedIdentity& identity) { return integerField(identity.claims, "iat").value_or(0); }

} // namespace

// The store is asked only about tokens that idTokens.verify accepted. A store failure leaves here
// as an exception, not as a verdict.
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
    if (issuedAt(*verdict.identity) < account->tokensValidSinceS)
        return TokenVerdict{std::nullopt, TokenRejection::Revoked};
    return verdict;
}

Caller AuthContext::caller(const nlohmann::json& body)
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
    // As the hosted service answers for a revoked token: the client signs the user out.
    if (issuedAt(*verdict.identity) < account->tokensValidSinceS)
        throw RestError{"TOKEN_EXPIRED"};
    const auto& claims = verdict.identity->claims;
    // Claims that are missing get defaults: a sign-in time of 0, and "password" as the provider
    // unless the "firebase" object names another.
    Caller result{*account, integerField(claims, "auth_time").value_or(0), "password"};
    if (auto firebase = claims.find("firebase"); firebase != claims.end() && firebase->is_object()) {
        if (std::string provider = stringField(*firebase, "sign_in_provider"); !provider.empty())
            result.signInProvider = provider;
    }
    return result;
}

} // namespace quorrel::server::auth
