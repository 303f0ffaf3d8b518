#pragma once
// Random secrets (refresh tokens, one-time codes, account ids) and the hashes we store instead of
// them. The secrets carry 256 bits of entropy, so a plain SHA-256 is enough to make a stolen
// database useless for signing in; passwords are hashed differently (PasswordHasher).

#include <string>
#include <string_view>

namespace quorrel::server::auth {

// 32 random bytes, base64url.
[[nodiscard]] std::string randomSecret();
// Lower-case hex SHA-256 of a secret, as stored.
[[nodiscard]] std::string secretHash(std::string_view secret);
// An account id: 28 random letters and digits.
[[nodiscard]] std::string randomAccountId();

} // namespace quorrel::server::auth
