#pragma once
// The service's error replies: HTTP 400 (or another status) with
// {"error":{"code":…,"message":"<CODE>[ : <detail>]","errors":[…]}}, the shape the SDK reads.

#include "server/http/HttpMessage.h"

#include <nlohmann/json.hpp>

#include <string>

namespace quorrel::server::auth {

// Thrown by endpoint code; AuthService::handle turns it into the reply.
struct RestError {
    std::string message; // "EMAIL_EXISTS", "WEAK_PASSWORD : Password should be at least 6 characters"
    int status = 400;
};

[[nodiscard]] http::HttpResponse errorReply(const RestError& error);
[[nodiscard]] http::HttpResponse jsonReply(const nlohmann::json& body, int status = 200);
// Adds the CORS headers every reply carries (tokens travel in bodies, never in cookies).
void addCorsHeaders(http::HttpResponse& response);
[[nodiscard]] http::HttpResponse corsPreflightReply();

} // namespace quorrel::server::auth
