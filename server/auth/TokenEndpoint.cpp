/*
 * Trades a refresh token for a new ID token. The token's hash leads to the grant and the grant to
 * the account, which is read afresh, so a deleted or disabled account gets no further tokens.
 */
#include "server/auth/Endpoints.h"

#include "server/auth/RestError.h"
#include "server/auth/Secrets.h"

namespace quorrel::server::auth {

Json refreshToken(AuthContext& context, const std::map<std::string, std::string>& form)
{
    // A missing field reads as empty, so both cases get the same error.
    auto field = [&](const char* name) {
        auto it = form.find(name);
        return it == form.end() ? std::string() : it->second;
    };
    if (field("grant_type") != "refresh_token")
        throw RestError{"INVALID_GRANT_TYPE"};
    const std::string token = field("refresh_token");
    if (token.empty())
        throw RestError{"MISSING_REFRESH_TOKEN"};
    auto grant = context.store.findRefreshGrant(secretHash(token));
    if (!grant)
        throw RestError{"INVALID_REFRESH_TOKEN"};
    auto account = context.store.findByUid(grant->uid);
    if (!account)
        throw RestError{"USER_NOT_FOUND"};
    if (account->disabled)
        throw userDisabledError();

    // Provider and sign-in time come from the grant, so a refresh does not pass for a new sign-in.
    const std::string idToken = context.idTokens.issue(*account, grant->signInProvider, grant->authTimeS);
    // The refresh token goes back unchanged, and the ID token doubles as access token.
    return {{"access_token", idToken},
            {"expires_in", std::to_string(context.idTokens.lifetime().count())},
            {"token_type", "Bearer"},
            {"refresh_token", token},
            {"id_token", idToken},
            {"user_id", account->uid},
            {"project_id", context.settings.projectId}};
}

} // namespace quorrel::server::auth
