#pragma once
// Unpadded base64url (RFC 4648 §5), the encoding of JWT parts and of our random tokens.

#include <optional>
#include <string>
#include <string_view>

namespace quorrel::server::auth {

[[nodiscard]] std::string base64UrlEncode(std::string_view bytes);
// nullopt for text that is not unpadded base64url.
[[nodiscard]] std::optional<std::string> base64UrlDecode(std::string_view text);

} // namespace quorrel::server::auth
