#pragma once
// Standard Base64 (RFC 4648 alphabet with "+" and "/", "=" padding, no line breaks) on OpenSSL.
// Pure functions, thread-safe.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel::base64 {

[[nodiscard]] std::string Encode(const unsigned char* data, std::size_t size);
[[nodiscard]] std::string Encode(std::string_view bytes);
// None when `text` is not padded standard Base64 (wrong length, a character outside the alphabet,
// white space, or "=" anywhere but the end).
[[nodiscard]] std::optional<std::vector<unsigned char>> Decode(std::string_view text);

} // namespace quorrel::base64
