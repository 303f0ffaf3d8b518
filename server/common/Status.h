#pragma once
// Outcome of an engine or storage call: a code and a message text for people and logs.
// Plain value type.

#include <string>
#include <string_view>

namespace quorrel::server {

enum class StatusCode {
    Ok,
    PermissionDenied, // the rules refuse the read or write
    DataStale,        // compare-and-set: the hash did not match the current value
    InvalidPath,      // malformed path or a path key that is not allowed
    InvalidKey,       // a key inside a written value that is not allowed
    InvalidData,      // malformed value, query or server value; too deep; failed .validate
    TooBig,           // the write or a string in it exceeds the configured size
    StorageFailure,   // the write could not be made durable; writes are refused from then on
    Internal,
};

struct Status {
    StatusCode code = StatusCode::Ok;
    std::string message;

    [[nodiscard]] bool ok() const { return code == StatusCode::Ok; }
    static Status success() { return {}; }
};

// The status string of the database protocol: "ok", "permission_denied", "datastale",
// "invalid_path", "invalid_key", "invalid_data", "too_big", "unavailable" (storage failure),
// "internal_error".
[[nodiscard]] constexpr std::string_view wireStatus(StatusCode code)
{
    switch (code) {
    case StatusCode::Ok: return "ok";
    case StatusCode::PermissionDenied: return "permission_denied";
    case StatusCode::DataStale: return "datastale";
    case StatusCode::InvalidPath: return "invalid_path";
    case StatusCode::InvalidKey: return "invalid_key";
    case StatusCode::InvalidData: return "invalid_data";
    case StatusCode::TooBig: return "too_big";
    case StatusCode::StorageFailure: return "unavailable";
    case StatusCode::Internal: return "internal_error";
    }
    return "internal_error";
}

} // namespace quorrel::server
