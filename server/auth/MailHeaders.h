#pragma once
// Header values every mail the server and its tools compose needs. Pure and thread-safe.

#include <chrono>
#include <string>

namespace quorrel::server::auth {

// An RFC 2047 encoded word (UTF-8, base64), for subjects with accented letters or user-given names.
[[nodiscard]] std::string encodedHeaderWord(const std::string& text);

// The RFC 5322 date line value, in UTC.
[[nodiscard]] std::string rfc5322Date(std::chrono::system_clock::time_point time);

// A fresh unique Message-ID value, without angle brackets.
[[nodiscard]] std::string newMessageId();

} // namespace quorrel::server::auth
