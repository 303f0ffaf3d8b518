/*
 * Builds the HTTP error replies. The overload for an engine status picks a kind and a message and
 * passes them to the other overload, which sets the status code and the JSON body.
 */
#include "server/net/ErrorReply.h"

#include <nlohmann/json.hpp>

namespace quorrel::server::net {

http::HttpResponse errorResponse(ErrorKind kind, const std::string& message)
{
    http::HttpResponse response;
    // There is no default branch: a new ErrorKind needs its own case, or the response keeps
    // whatever status it was constructed with.
    switch (kind) {
    case ErrorKind::BadRequest: response.status = 400; break;
    // The database's REST API answers 401 for both a bad token and a rules refusal.
    case ErrorKind::Unauthorized: response.status = 401; break;
    case ErrorKind::PermissionDenied: response.status = 401; break;
    case ErrorKind::NotFound: response.status = 404; break;
    case ErrorKind::MethodNotAllowed:
        response.status = 405;
        // HTTP requires a 405 answer to list the methods that are allowed.
        response.headers["Allow"] = "GET, PUT, POST, PATCH, DELETE";
        break;
    case ErrorKind::PreconditionFailed: response.status = 412; break;
    case ErrorKind::TooLarge: response.status = 413; break;
    case ErrorKind::Unavailable: response.status = 503; break;
    case ErrorKind::Internal: response.status = 500; break;
    }
    // The message may quote the request (a key, a query parameter): bytes that are not UTF-8 are replaced.
    response.body = nlohmann::json{{"error", message}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return response;
}

http::HttpResponse errorResponse(const server::Status& status)
{
    using server::StatusCode;
    switch (status.code) {
    case StatusCode::PermissionDenied: return errorResponse(ErrorKind::PermissionDenied, "Permission denied");
    // A stale compare means the if-match value no longer fits, hence 412.
    case StatusCode::DataStale: return errorResponse(ErrorKind::PreconditionFailed, "ETag mismatch");
    case StatusCode::InvalidPath:
    case StatusCode::InvalidKey:
    case StatusCode::InvalidData: return errorResponse(ErrorKind::BadRequest, status.message);
    case StatusCode::TooBig: return errorResponse(ErrorKind::TooLarge, status.message);
    case StatusCode::StorageFailure: return errorResponse(ErrorKind::Unavailable, status.message);
    // Ok is not an error. Passed here by mistake it ends as a 500, so callers must check the
    // status first.
    case StatusCode::Ok:
    case StatusCode::Internal: break;
    }
    return errorResponse(ErrorKind::Internal, status.message.empty() ? "internal error" : status.message);
}

} // namespace quorrel::server::net
