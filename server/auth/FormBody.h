#pragma once
// application/x-www-form-urlencoded bodies (the token endpoint, signInWithIdp's postBody).

#include <map>
#include <string>
#include <string_view>

namespace quorrel::server::auth {

// Decoded name → value; a repeated name keeps its first value. Empty pieces (a leading '&') are skipped.
[[nodiscard]] std::map<std::string, std::string> parseFormBody(std::string_view body);
// Percent-encodes a value for a URL query.
[[nodiscard]] std::string urlEncode(std::string_view value);

} // namespace quorrel::server::auth
