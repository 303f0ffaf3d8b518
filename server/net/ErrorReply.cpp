#include "server/net/ErrorReply.h"

#include <nlohmann/json.hpp>

namespace quorrel::server::net {

http::HttpResponse errorResponse(ErrorKind kind, const std::string& message)
{
    http::HttpResponse response;
    switch (kind) {
    case ErrorKind::BadRequest: response.status = 400; break;
    // The database's REST API answers 401 for both a bad token and a rules refusal.
    case ErrorKind::Unauthorized: response.status = 401; break;
    case ErrorKind::PermissionDenied: response.status = 401; break;
    case ErrorKind::NotFound: response.status = 404; break;
    case ErrorKind::MethodNotAllowed:
        response.status = 405;
        response.headers["Allow"] = "GET, PUT, POST, PATCH, DELETE";
        break;
    case ErrorKind::PreconditionFailed: response.status = 412; break;
    case ErrorKind::TooLarge: response.status = 413; break;
    case ErrorKind::Unavailable: response.status = 503; break;
    case ErrorKind::Internal: response.status = 500; break;
    }
    response.body = nlohmann::json{{"error", message}}.dump();
    return response;
}

} // namespace quorrel::server::net
