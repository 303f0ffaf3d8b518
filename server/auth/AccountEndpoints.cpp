/*
 * Answers the requests that read, change or delete an account or ask for a mailed code. Handlers
 * work on the account that context.caller finds for the JSON body, except for an update carrying
 * an oobCode and a password-reset request, which branch off before that call. A refusal leaves as
 * a thrown RestError, otherwise the reply is returned as JSON. Password changes and deletion also
 * compare the caller's sign-in time with the clock.
 */
#include "server/auth/Endpoints.h"

#include "server/auth/AccountJson.h"
#include "server/auth/Jws.h"
#include "server/auth/RestError.h"

#include "common/Log.h"

#include <algorithm>

namespace quorrel::server::auth {

namespace {

// Compared with std::string::size(), so it limits bytes: 256 ASCII letters fit, 129 two-byte UTF-8
// letters (258 bytes) do not.
constexpr std::size_t kMaxDisplayNameLength = 256;

bool deletesAttribute(const Json& body, const char* attribute)
{
    // A missing key, or a value that is not an array, counts as nothing to delete.
    auto it = body.find("deleteAttribute");
    return it != body.end() && it->is_array() && std::find(it->begin(), it->end(), attribute) != it->end();
}

// Changing a credential needs a sign-in this recent, so a stolen or forgotten session cannot
// lock the owner out.
constexpr std::int64_t kRecentSignInS = 5 * 60;

} // namespace

Json lookup(AuthContext& context, const Json& body)
{
    Account account = context.caller(body).account;
    return {{"kind", "identitytoolkit#GetAccountInfoResponse"}, {"users", {accountInfoJson(account)}}};
}

Json update(AuthContext& context, const Json& body)
{
    // The mailed code alone identifies the account here, so no caller is looked up and the body's
    // other fields are ignored.
    if (auto code = stringField(body, "oobCode"); !code.empty()) {
        Account verified = applyVerificationCode(context, code);
        return {{"kind", "identitytoolkit#SetAccountInfoResponse"},
                {"localId", verified.uid},
                {"email", verified.email},
                {"emailVerified", true}};
    }
    Caller caller = context.caller(body);
    Account& account = caller.account;
    const auto password = body.find("password");
    const bool changesPassword = password != body.end() && password->is_string();
    // A sign-in 300 seconds old still passes; at 301 the change is refused.
    if ((changesPassword || body.contains("email")) && toSeconds(context.clock()) - caller.authTimeS > kRecentSignInS)
        throw RestError{"CREDENTIAL_TOO_OLD_LOGIN_AGAIN"};
    // The key's presence is enough for the refusal, even when it holds the current address.
    if (body.contains("email"))
        throw RestError{"OPERATION_NOT_ALLOWED : Changing the e-mail address is not supported"};

    if (auto name = body.find("displayName"); name != body.end() && name->is_string()) {
        std::string displayName = name->get<std::string>();
        if (displayName.size() > kMaxDisplayNameLength)
            throw RestError{"INVALID_DISPLAY_NAME : The display name is too long"};
        account.displayName = displayName;
    }
    // Runs after the new name is set, so a body asking for both ends with an empty name.
    if (deletesAttribute(body, "DISPLAY_NAME"))
        account.displayName.clear();

    if (changesPassword) {
        checkNewPassword(password->get<std::string>());
        if (account.email.empty())
            throw RestError{"MISSING_EMAIL : A password needs an e-mail address to sign in with"};
        account.passwordHash = context.hasher.hash(password->get<std::string>());
        account.passwordUpdatedAtMs = context.nowMs();
    }
    // The checks above throw before this write, so a valid display name sent with a rejected
    // password is not saved either.
    context.store.update(account);
    if (changesPassword) {
        // Every session of the old password ends, its ID tokens included; the caller gets a fresh one below.
        context.endSessions(account);
        log::info("Password changed for " + account.uid);
    }

    Json info = accountInfoJson(account);
    Json reply = {{"kind", "identitytoolkit#SetAccountInfoResponse"}};
    // Fields that info lacks are left out of the reply instead of being sent as null.
    for (const char* field : {"localId", "email", "displayName", "providerUserInfo", "passwordHash", "emailVerified"})
        if (info.contains(field))
            reply[field] = info[field];
    auto wantsToken = body.find("returnSecureToken");
    // The new session keeps the caller's sign-in time: a profile change is no fresh sign-in.
    if ((wantsToken != body.end() && *wantsToken == true) || changesPassword)
        addSessionFields(reply, context.startSession(account, caller.signInProvider, caller.authTimeS));
    return reply;
}

Json sendOobCode(AuthContext& context, const Json& body, const http::HttpRequest& request)
{
    const std::string type = stringField(body, "requestType");
    // Branches off before context.caller, because someone who forgot the password has no session
    // to show.
    if (type == kPasswordResetPurpose)
        return requestPasswordReset(context, body, request);
    if (type != kVerifyEmailPurpose)
        throw RestError{"INVALID_REQ_TYPE : Only VERIFY_EMAIL and PASSWORD_RESET are supported"};
    Account account = context.caller(body).account;
    if (account.email.empty())
        throw RestError{"MISSING_EMAIL"};
    // Throws once the limit is reached, so it must come before the mail is sent.
    countAccountMail(context, kVerifyEmailPurpose, account.email);
    sendVerificationMail(context, account);
    return {{"kind", "identitytoolkit#GetOobConfirmationCodeResponse"}, {"email", account.email}};
}

Json deleteAccount(AuthContext& context, const Json& body)
{
    const Caller caller = context.caller(body);
    // As for a credential change: a session left open somewhere must not be enough.
    if (toSeconds(context.clock()) - caller.authTimeS > kRecentSignInS)
        throw RestError{"CREDENTIAL_TOO_OLD_LOGIN_AGAIN"};
    // When no account was removed, the error leaves before the log line and the accountDeleted
    // callback.
    if (!context.store.remove(caller.account.uid))
        throw RestError{"USER_NOT_FOUND"};
    log::info("Account deleted: " + caller.account.uid);
    if (context.accountDeleted)
        context.accountDeleted(caller.account.uid);
    return {{"kind", "identitytoolkit#DeleteAccountResponse"}};
}

} // namespace quorrel::server::auth
