#include "server/auth/AuthService.h"

#include "server/auth/AccountJson.h"
#include "server/auth/AuthContext.h"
#include "server/auth/Endpoints.h"
#include "server/auth/FormBody.h"
#include "server/auth/RestError.h"

#include "common/Log.h"

#include <string_view>

namespace quorrel::server::auth {

namespace {

constexpr std::string_view kAccountsPrefix = "/identitytoolkit.googleapis.com/v1/accounts:";
constexpr std::string_view kTokenPath = "/securetoken.googleapis.com/v1/token";
constexpr std::string_view kActionPath = "/__/auth/action";

Json parseJsonBody(const http::HttpRequest& request)
{
    Json body = Json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object())
        throw RestError{"INVALID_ARGUMENT : Invalid JSON payload received."};
    return body;
}

Json accountsCall(AuthContext& context, std::string_view method, const http::HttpRequest& request)
{
    const Json body = parseJsonBody(request);
    if (method == "signUp")
        return signUp(context, body);
    if (method == "signInWithPassword")
        return signInWithPassword(context, body, request);
    if (method == "signInWithIdp")
        return signInWithIdp(context, body);
    if (method == "lookup")
        return lookup(context, body);
    if (method == "update")
        return update(context, body);
    if (method == "sendOobCode")
        return sendOobCode(context, body);
    throw RestError{"NOT_FOUND : Unknown method " + std::string(method), 404};
}

// The SDK sends the refresh as a form; other clients send JSON. Both are accepted.
std::map<std::string, std::string> tokenFields(const http::HttpRequest& request)
{
    const std::string* type = request.header("content-type");
    if (type == nullptr || type->find("json") == std::string::npos)
        return parseFormBody(request.body);
    const Json body = parseJsonBody(request);
    std::map<std::string, std::string> fields;
    for (const auto& [name, value] : body.items())
        if (value.is_string())
            fields[name] = value.get<std::string>();
    return fields;
}

} // namespace

struct AuthService::Impl {
    Impl(AuthSettings settings, const std::filesystem::path& dataFolder, Clock clock)
        : context(std::move(settings), dataFolder, std::move(clock))
    {
    }
    AuthContext context;
};

AuthService::AuthService(AuthSettings settings, const std::filesystem::path& dataFolder)
    : AuthService(std::move(settings), dataFolder, systemClock())
{
}

AuthService::AuthService(AuthSettings settings, const std::filesystem::path& dataFolder, Clock clock)
    : _impl(std::make_unique<Impl>(std::move(settings), dataFolder, std::move(clock)))
{
}

AuthService::~AuthService() = default;

std::optional<http::HttpResponse> AuthService::handle(const http::HttpRequest& request)
{
    const std::string_view path = request.path;
    const bool accounts = path.starts_with(kAccountsPrefix);
    const bool token = path == kTokenPath;
    const bool action = path == kActionPath;
    if (!accounts && !token && !action)
        return std::nullopt;
    if (request.method == "OPTIONS")
        return corsPreflightReply();
    try {
        if (action) {
            if (request.method != "GET" && request.method != "HEAD")
                throw RestError{"METHOD_NOT_ALLOWED", 405};
            return verificationPage(_impl->context, request);
        }
        if (request.method != "POST")
            throw RestError{"METHOD_NOT_ALLOWED", 405};
        if (token)
            return jsonReply(refreshToken(_impl->context, tokenFields(request)));
        return jsonReply(accountsCall(_impl->context, path.substr(kAccountsPrefix.size()), request));
    } catch (const RestError& error) {
        return errorReply(error);
    } catch (const std::exception& error) {
        // Storage or memory failures: the client gets a clean error, the operator the reason.
        log::error(std::string("Sign-in service failure on ") + request.path + ": " + error.what());
        return errorReply(RestError{"INTERNAL_ERROR", 500});
    }
}

TokenVerdict AuthService::verifyIdToken(std::string_view idToken) const
{
    try {
        return _impl->context.verifyIdToken(idToken);
    } catch (const std::exception& error) {
        log::error(std::string("ID token check failed: ") + error.what());
        return TokenVerdict{std::nullopt, TokenRejection::UnknownAccount};
    }
}

std::vector<AccountSummary> AuthService::listAccounts() const
{
    std::vector<AccountSummary> summaries;
    for (const Account& account : _impl->context.store.all()) {
        AccountSummary summary{account.uid, account.email, account.displayName, account.emailVerified,
                               account.disabled, {}, account.createdAtMs, account.lastLoginAtMs};
        if (account.passwordHash)
            summary.providers.emplace_back("password");
        if (account.googleSubject)
            summary.providers.emplace_back("google.com");
        summaries.push_back(std::move(summary));
    }
    return summaries;
}

namespace {

bool changeAccount(AccountStore& store, std::string_view email, const std::function<void(Account&)>& change)
{
    auto normalized = normalizedEmail(std::string(email));
    auto account = normalized ? store.findByEmail(*normalized) : std::nullopt;
    if (!account)
        return false;
    change(*account);
    store.update(*account);
    return true;
}

} // namespace

bool AuthService::verifyEmail(std::string_view email)
{
    return changeAccount(_impl->context.store, email, [](Account& account) { account.emailVerified = true; });
}

bool AuthService::disableAccount(std::string_view email)
{
    auto& store = _impl->context.store;
    return changeAccount(store, email, [&](Account& account) {
        account.disabled = true;
        store.removeRefreshGrants(account.uid);
    });
}

bool AuthService::enableAccount(std::string_view email)
{
    return changeAccount(_impl->context.store, email, [](Account& account) { account.disabled = false; });
}

} // namespace quorrel::server::auth
