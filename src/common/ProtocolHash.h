#pragma once
// The database protocol's hash of a value, as the client SDK computes it for compare-and-set
// (transactions) and for listen requests: base64 of the SHA-1 over a canonical text.
//
//   null or an empty object  -> ""          (no SHA-1 at all)
//   number                   -> "number:" + 16 hex digits of the big-endian IEEE-754 double
//   string                   -> "string:" + the raw text
//   boolean                  -> "boolean:true" / "boolean:false"
//   object                   -> ":" + key + ":" + childHash, over children in key order,
//                               skipping children whose hash is ""
// Arrays hash as objects keyed "0", "1", ... (how the tree stores them). Priorities are not
// supported. Pure functions; thread-safe.

#include <string>

#include <nlohmann/json.hpp>

namespace quorrel::common {

[[nodiscard]] std::string protocolHash(const nlohmann::json& value);

// Base64 (standard alphabet, padded) of SHA-1 over `text`.
[[nodiscard]] std::string sha1Base64(const std::string& text);

} // namespace quorrel::common
