#include "server/auth/Endpoints.h"

#include "server/auth/AccountJson.h"
#include "server/auth/Jws.h"
#include "server/auth/RestError.h"

#include "common/Log.h"

#include <algorithm>

namespace quorrel::server::auth {

namespace {

constexpr std::size_t kMaxDisplayNameLength = 256;

bool deletesAttribute(const Json& body, const char* attribute)
{
    auto it = body.find("deleteAttribute");
    return it != body.end() && it->is_array() && std::find(it->begin(), it->end(), attribute) != it->end();
}

// The provider the caller's token was issued for, which a replacement token keeps.
std::string signInProviderOf(AuthContext& context, const Json& body)
{
    auto verdict = context.idTokens.verify(stringField(body, "idToken"));
    if (!verdict.ok())
        return "password";
    const auto& claims = verdict.identity->claims;
    auto firebase = claims.find("firebase");
    std::string provider = firebase != claims.end() && firebase->is_object() ? stringField(*firebase, "sign_in_provider") : "";
    return provider.empty() ? "password" : provider;
}

} // namespace

Json lookup(AuthContext& context, const Json& body)
{
    Account account = context.callerAccount(body);
    return {{"kind", "identitytoolkit#GetAccountInfoResponse"}, {"users", {accountInfoJson(account)}}};
}

Json update(AuthContext& context, const Json& body)
{
    if (auto code = stringField(body, "oobCode"); !code.empty()) {
        Account verified = applyVerificationCode(context, code);
        return {{"kind", "identitytoolkit#SetAccountInfoResponse"}, {"localId", verified.uid},
                {"email", verified.email}, {"emailVerified", true}};
    }
    Account account = context.callerAccount(body);
    if (body.contains("email"))
        throw RestError{"OPERATION_NOT_ALLOWED : Changing the e-mail address is not supported"};

    if (auto name = body.find("displayName"); name != body.end() && name->is_string()) {
        std::string displayName = name->get<std::string>();
        if (displayName.size() > kMaxDisplayNameLength)
            throw RestError{"INVALID_DISPLAY_NAME : The display name is too long"};
        account.displayName = displayName;
    }
    if (deletesAttribute(body, "DISPLAY_NAME"))
        account.displayName.clear();

    bool passwordChanged = false;
    if (auto password = body.find("password"); password != body.end() && password->is_string()) {
        checkNewPassword(password->get<std::string>());
        if (account.email.empty())
            throw RestError{"MISSING_EMAIL : A password needs an e-mail address to sign in with"};
        account.passwordHash = context.hasher.hash(password->get<std::string>());
        account.passwordUpdatedAtMs = context.nowMs();
        passwordChanged = true;
    }
    context.store.update(account);
    if (passwordChanged) {
        // Every session of the old password ends; the caller gets a fresh one below.
        context.store.removeRefreshGrants(account.uid);
        log::info("Password changed for " + account.uid);
    }

    Json info = accountInfoJson(account);
    Json reply = {{"kind", "identitytoolkit#SetAccountInfoResponse"}};
    for (const char* field : {"localId", "email", "displayName", "providerUserInfo", "passwordHash", "emailVerified"})
        if (info.contains(field))
            reply[field] = info[field];
    auto wantsToken = body.find("returnSecureToken");
    if ((wantsToken != body.end() && *wantsToken == true) || passwordChanged)
        addSessionFields(reply, context.startSession(account, signInProviderOf(context, body)));
    return reply;
}

Json sendOobCode(AuthContext& context, const Json& body)
{
    if (stringField(body, "requestType") != "VERIFY_EMAIL")
        throw RestError{"INVALID_REQ_TYPE : Only VERIFY_EMAIL is supported"};
    Account account = context.callerAccount(body);
    if (account.email.empty())
        throw RestError{"MISSING_EMAIL"};
    sendVerificationMail(context, account);
    return {{"kind", "identitytoolkit#GetOobConfirmationCodeResponse"}, {"email", account.email}};
}

} // namespace quorrel::server::auth
