/*
 * Builds the JSON replies about an account and its session, and checks addresses taken from
 * requests. accountInfoJson leaves out an empty address or name instead of sending it empty, so
 * readers test for presence. normalizedEmail returns one lower-case form, so that addresses can be
 * matched exactly.
 */
#include "server/auth/AccountJson.h"

#include <algorithm>
#include <cctype>

namespace quorrel::server::auth {

namespace {
// base64 of "REDACTED", as the hosted service answers.
constexpr const char* kRedactedHash = "UkVEQUNURUQ=";
} // namespace

nlohmann::json accountInfoJson(const Account& account)
{
    nlohmann::json providers = nlohmann::json::array();
    auto provider = [&](const char* id, const std::string& rawId) {
        nlohmann::json entry = {{"providerId", id}, {"rawId", rawId}, {"federatedId", rawId}};
        if (!account.email.empty())
            entry["email"] = account.email;
        if (!account.displayName.empty())
            entry["displayName"] = account.displayName;
        providers.push_back(std::move(entry));
    };
    // An account with both a password and a Google link gets two entries, password first; one with
    // neither gets an empty array.
    if (account.passwordHash)
        provider("password", account.email);
    if (account.googleSubject)
        provider("google.com", *account.googleSubject);

    // validSince is in seconds, the later of two times: a password set at 1000900 ms gives 1000, a
    // cut-off of 1001 wins, and the reply says "1001".
    nlohmann::json info = {
        {"localId", account.uid},
        {"emailVerified", account.emailVerified},
        {"providerUserInfo", providers},
        {"validSince", std::to_string(std::max(account.passwordUpdatedAtMs / 1000, account.tokensValidSinceS))},
        {"createdAt", std::to_string(account.createdAtMs)},
        {"lastLoginAt", std::to_string(account.lastLoginAtMs)}};
    if (!account.email.empty())
        info["email"] = account.email;
    if (!account.displayName.empty())
        info["displayName"] = account.displayName;
    if (account.passwordHash) {
        info["passwordHash"] = kRedactedHash;
        info["passwordUpdatedAt"] = account.passwordUpdatedAtMs;
    }
    if (account.disabled)
        info["disabled"] = true;
    return info;
}

void addSessionFields(nlohmann::json& reply, const Session& session)
{
    reply["idToken"] = session.idToken;
    reply["refreshToken"] = session.refreshToken;
    reply["expiresIn"] = std::to_string(session.expiresInS);
}

std::optional<std::string> normalizedEmail(const std::string& text)
{
    if (text.empty() || text.size() > 254)
        return std::nullopt;
    auto at = text.find('@');
    // Requires exactly one @, and not in first place.
    if (at == 0 || at == std::string::npos || text.find('@', at + 1) != std::string::npos)
        return std::nullopt;
    const std::string domain = text.substr(at + 1);
    // The shortest domain accepted has the form a.b; a dot at either end is refused.
    if (domain.size() < 3 || domain.find('.') == std::string::npos || domain.front() == '.' || domain.back() == '.')
        return std::nullopt;
    // No spaces, control characters or header delimiters: the address goes into mail headers.
    if (std::any_of(text.begin(), text.end(), [](unsigned char c) {
            return c <= ' ' || c == 0x7f || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' || c == '\\';
        }))
        return std::nullopt;
    std::string lower = text;
    // unsigned char matters here: std::tolower is undefined for negative values other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

} // namespace quorrel::server::auth
