#pragma once
// The one place where an error of the HTTP side becomes a status code and a JSON body
// `{"error": "..."}`. Pure; thread-safe.

#include "server/common/Status.h"
#include "server/http/HttpMessage.h"

#include <string>

namespace quorrel::server::net {

enum class ErrorKind {
    BadRequest,       // malformed JSON, path, key or query
    Unauthorized,     // missing, invalid or expired token
    PermissionDenied, // the rules refuse it
    NotFound,
    MethodNotAllowed,
    PreconditionFailed, // if-match did not match the current ETag
    TooLarge,
    Unavailable, // stopping, or storage failed
    Internal,
};

[[nodiscard]] http::HttpResponse errorResponse(ErrorKind kind, const std::string& message);
// The same for a refused engine call (its code picks the kind).
[[nodiscard]] http::HttpResponse errorResponse(const server::Status& status);

} // namespace quorrel::server::net
