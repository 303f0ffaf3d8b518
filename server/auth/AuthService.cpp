/*
 * Routes sign-in requests by path to the endpoint functions and turns their results or errors into
 * HTTP replies, next to the account operations for operators. handle does the whole work on the
 * calling thread. handleAsync first asks needsHash whether a password will be hashed; if so, the
 * request waits in hashLane and runs through handle from there, otherwise it is answered at once.
 * Everything shares the one AuthContext in Impl, whose store holds the accounts that the operator
 * calls change too.
 */
#include "server/auth/AuthService.h"

#include "server/auth/AccountJson.h"
#include "server/auth/AuthContext.h"
#include "server/auth/Endpoints.h"
#include "server/auth/FormBody.h"
#include "server/auth/RestError.h"
#include "server/auth/WorkQueue.h"

#include "common/Log.h"

#include <string_view>

namespace quorrel::server::auth {

namespace {

constexpr std::string_view kAccountsPrefix = "/identitytoolkit.googleapis.com/v1/accounts:";
constexpr std::string_view kTokenPath = "/securetoken.googleapis.com/v1/token";
constexpr std::string_view kActionPath = "/__/auth/action";

Json parseJsonBody(const http::HttpRequest& request)
{
    // With exceptions turned off, bad JSON comes back as a discarded value. It then gets the same
    // client error as an array or a bare number, instead of reaching handle's catch-all and being
    // answered as a 500.
    Json body = Json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object())
        throw RestError{"INVALID_ARGUMENT : Invalid JSON payload received."};
    return body;
}

Json accountsCall(AuthContext& context, std::string_view method, const http::HttpRequest& request)
{
    const Json body = parseJsonBody(request);
    if (method == "signUp")
        return signUp(context, body, request);
    if (method == "signInWithPassword")
        return signInWithPassword(context, body, request);
    if (method == "signInWithIdp")
        return signInWithIdp(context, body);
    if (method == "lookup")
        return lookup(context, body);
    if (method == "update")
        return update(context, body);
    if (method == "sendOobCode")
        return sendOobCode(context, body, request);
    if (method == "resetPassword")
        return resetPassword(context, body);
    if (method == "delete")
        return deleteAccount(context, body);
    throw RestError{"NOT_FOUND : Unknown method " + std::string(method), 404};
}

// The SDK sends the refresh as a form; other clients send JSON. Both are accepted.
std::map<std::string, std::string> tokenFields(const http::HttpRequest& request)
{
    const std::string* type = request.header("content-type");
    // A request without a content type is read as a form. Searching for "json" also accepts
    // "application/json; charset=utf-8".
    if (type == nullptr || type->find("json") == std::string::npos)
        return parseFormBody(request.body);
    const Json body = parseJsonBody(request);
    std::map<std::string, std::string> fields;
    // Values that are not strings are left out, so the endpoint sees them as missing.
    for (const auto& [name, value] : body.items())
        if (value.is_string())
            fields[name] = value.get<std::string>();
    return fields;
}

// The password reset form (GET shows it, POST sends it); every other action link is a verification.
bool isPasswordResetPage(const http::HttpRequest& request)
{
    // A POST is judged by the "mode" field in its body alone; one in the query string does not
    // count.
    if (request.method == "POST") {
        const auto form = parseFormBody(request.body);
        const auto mode = form.find("mode");
        return mode != form.end() && mode->second == "resetPassword";
    }
    const std::string* mode = request.param("mode");
    return mode != nullptr && *mode == "resetPassword";
}

} // namespace

struct AuthService::Impl {
    // context comes first because it takes over the settings, and hashLane reads its limits from
    // there. The lane runs as many jobs as context.hasher was given slots, both from
    // maxConcurrentHashes.
    Impl(AuthSettings settings, const std::filesystem::path& dataFolder, Clock clock)
        : context(std::move(settings), dataFolder, std::move(clock)),
          hashLane(context.settings.maxConcurrentHashes, context.settings.maxQueuedHashes, context.settings.maxHashWait)
    {
    }

    // Whether the request will hash a password; sets `refusal` when it is refused before that.
    bool needsHash(const http::HttpRequest& request, std::optional<http::HttpResponse>& refusal)
    {
        // There are three outcomes: true sends the request to the queue, false without a refusal
        // lets handle answer directly, and false with a refusal is already the answer. The checks
        // here must keep matching the routes in handle, or a request that hashes would run on the
        // caller's thread.
        const std::string_view path = request.path;
        if (request.method != "POST")
            return false;
        if (path == kActionPath)
            return isPasswordResetPage(request) && passwordResetNeedsHash(context, request);
        if (!path.starts_with(kAccountsPrefix))
            return false;
        const std::string_view method = path.substr(kAccountsPrefix.size());
        if (method == "resetPassword")
            return passwordResetNeedsHash(context, request);
        if (method != "signUp" && method != "signInWithPassword" && method != "update")
            return false;
        const Json body = Json::parse(request.body, nullptr, false);
        if (!body.is_object())
            return false; // handle() gives the error
        // Screening happens before queueing, so a sign-up or sign-in that it refuses takes no
        // place in the lane. An update hashes only when it carries a password string.
        try {
            if (method == "signUp")
                screenSignUp(context, body, request);
            else if (method == "signInWithPassword")
                screenPasswordSignIn(context, body, request);
            else
                return body.contains("password") && body["password"].is_string();
        } catch (const RestError& error) {
            refusal = errorReply(error);
            return false;
        }
        return true;
    }

    AuthContext context;
    // Declared last: destroyed first, so no job outlives the context it uses.
    WorkQueue hashLane;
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

// Returns nothing for paths that are not the sign-in service's, so the caller can try other
// handlers. A RestError keeps its own reply, while other standard exceptions become a 500 whose
// cause is only logged.
std::optional<http::HttpResponse> AuthService::handle(const http::HttpRequest& request)
{
    const std::string_view path = request.path;
    const bool accounts = path.starts_with(kAccountsPrefix);
    const bool token = path == kTokenPath;
    const bool action = path == kActionPath;
    if (!accounts && !token && !action)
        return std::nullopt;
    // Answered before the method checks below, which would turn a preflight into a 405.
    if (request.method == "OPTIONS")
        return corsPreflightReply();
    try {
        if (action) {
            const bool post = request.method == "POST";
            if (!post && request.method != "GET" && request.method != "HEAD")
                throw RestError{"METHOD_NOT_ALLOWED", 405};
            // Only the reset form accepts a POST; any other action link must be a GET or HEAD.
            if (isPasswordResetPage(request))
                return passwordResetPage(_impl->context, request);
            if (post)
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

void AuthService::handleAsync(http::HttpRequest request, Responder done)
{
    std::optional<http::HttpResponse> refusal;
    if (!_impl->needsHash(request, refusal)) {
        // done may therefore run before handleAsync returns. It receives an empty response when
        // the path is not ours.
        done(refusal ? std::move(refusal) : handle(request));
        return;
    }
    // Shared by the job and its refusal; exactly one of them runs.
    auto call = std::make_shared<std::pair<http::HttpRequest, Responder>>(std::move(request), std::move(done));
    // The second callback answers when the lane does not take the job. A browser on the reset form
    // gets a page, API clients the same error as after too many failed attempts.
    _impl->hashLane.submit([this, call] { call->second(handle(call->first)); },
                           [call] {
                               log::debug("Sign-in request from " + call->first.remoteAddress
                                          + " refused: too many waiting for a password hash");
                               call->second(call->first.path == kActionPath ? passwordResetBusyPage()
                                                                            : errorReply(tooManyAttemptsError()));
                           });
}

TokenVerdict AuthService::verifyIdToken(std::string_view idToken) const
{
    // A failure while checking refuses the token: the caller sees UnknownAccount, and only the log
    // tells it from a deleted account.
    try {
        return _impl->context.verifyIdToken(idToken);
    } catch (const std::exception& error) {
        log::error(std::string("ID token check failed: ") + error.what());
        return TokenVerdict{std::nullopt, TokenRejection::UnknownAccount};
    }
}

void AuthService::onAccountDeleted(std::function<void(const std::string& uid)> listener)
{
    // A plain assignment without a lock, so it must not overlap with a request that reads the
    // listener.
    _impl->context.accountDeleted = std::move(listener);
}

std::vector<AccountSummary> AuthService::listAccounts() const
{
    std::vector<AccountSummary> summaries;
    for (const Account& account : _impl->context.store.all()) {
        // Filled by position; the empty braces are the providers, added below. An account with
        // both credentials lists "password" first.
        AccountSummary summary{account.uid,           account.email,        account.displayName,
                               account.emailVerified, account.disabled,     {},
                               account.createdAtMs,   account.lastLoginAtMs};
        if (account.passwordHash)
            summary.providers.emplace_back("password");
        if (account.googleSubject)
            summary.providers.emplace_back("google.com");
        summaries.push_back(std::move(summary));
    }
    return summaries;
}

namespace {

// An address that cannot be normalised gives the same empty result as an unknown one, so the
// operator calls return false for both.
std::optional<Account> accountWithEmail(AccountStore& store, std::string_view email)
{
    auto normalized = normalizedEmail(std::string(email));
    return normalized ? store.findByEmail(*normalized) : std::nullopt;
}

} // namespace

bool AuthService::verifyEmail(std::string_view email)
{
    auto account = accountWithEmail(_impl->context.store, email);
    if (!account)
        return false;
    account->emailVerified = true;
    // update leaves the disabled flag alone, so verifying an address cannot enable a disabled
    // account.
    _impl->context.store.update(*account);
    return true;
}

bool AuthService::disableAccount(std::string_view email)
{
    auto& context = _impl->context;
    auto account = accountWithEmail(context.store, email);
    if (!account)
        return false;
    // These are two separate store calls. With the flag set first, the account is already disabled
    // if the revocation fails, and the revocation also removes grants added in between.
    context.store.setDisabled(account->uid, true);
    // Its tokens stay refused after an enable too: that needs a new sign-in.
    context.store.revokeSessions(account->uid, toSeconds(context.clock()) + 1);
    log::info("Account disabled: " + account->uid);
    return true;
}

bool AuthService::enableAccount(std::string_view email)
{
    auto account = accountWithEmail(_impl->context.store, email);
    if (!account)
        return false;
    // Only the flag changes back. The result says that the account exists, not that it was
    // disabled before.
    _impl->context.store.setDisabled(account->uid, false);
    return true;
}

// The caller keeps the cursor between calls. A negative one means "from now on": it is set to the
// latest serial and older revocations are skipped. After that, a cursor of 40 with serials 41, 42
// and 45 returns those three and moves to 45. If the store throws, the cursor stays put and the
// next call asks for the same range again.
std::vector<AccountRevocation> AuthService::revocationsAfter(std::int64_t& cursor) const
{
    try {
        auto& store = _impl->context.store;
        if (cursor < 0) {
            cursor = store.latestRevocationSerial();
            return {};
        }
        // Taking the last serial as the cursor relies on the oldest-first order. Beyond 1000
        // entries, the rest come with the next call.
        auto revocations = store.revocationsAfter(cursor, 1000);
        if (!revocations.empty())
            cursor = revocations.back().serial;
        return revocations;
    } catch (const std::exception& error) {
        log::error(std::string("Cannot read account revocations: ") + error.what());
        return {};
    }
}

} // namespace quorrel::server::auth
