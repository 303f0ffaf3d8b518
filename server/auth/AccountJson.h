#pragma once
// The JSON forms of an account in the service's replies, and address checks for requests.

#include "server/auth/Account.h"
#include "server/auth/AuthContext.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace quorrel::server::auth {

// The `users[]` entry of accounts:lookup: profile, providers, times. Never the real password hash:
// its presence only tells the SDK that the account has a password.
[[nodiscard]] nlohmann::json accountInfoJson(const Account& account);
// Adds idToken, refreshToken and expiresIn.
void addSessionFields(nlohmann::json& reply, const Session& session);
// The address in lower case, or nullopt when it is not a plausible e-mail address.
[[nodiscard]] std::optional<std::string> normalizedEmail(const std::string& text);

} // namespace quorrel::server::auth
