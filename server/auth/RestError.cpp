/*
 * Builds the JSON and CORS preflight replies. errorReply shapes an error and passes it to
 * jsonReply, which serialises it and adds the headers.
 */
#include "server/auth/RestError.h"

namespace quorrel::server::auth {

http::HttpResponse errorReply(const RestError& error)
{
    // The extra braces after "errors" make it an array holding one object.
    nlohmann::json body = {{"error",
                            {{"code", error.status},
                             {"message", error.message},
                             {"errors", {{{"message", error.message}, {"domain", "global"}, {"reason", "invalid"}}}}}}};
    return jsonReply(body, error.status);
}

http::HttpResponse jsonReply(const nlohmann::json& body, int status)
{
    http::HttpResponse response;
    response.status = status;
    // With its default handler dump() throws on invalid UTF-8; `replace` puts U+FFFD there, so
    // text from outside cannot break a reply.
    response.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Replies can carry tokens, which no cache may keep.
    response.headers["Cache-Control"] = "no-store";
    addCorsHeaders(response);
    return response;
}

void addCorsHeaders(http::HttpResponse& response) { response.headers["Access-Control-Allow-Origin"] = "*"; }

http::HttpResponse corsPreflightReply()
{
    http::HttpResponse response;
    response.status = 204;
    response.contentType.clear();
    addCorsHeaders(response);
    response.headers["Access-Control-Allow-Methods"] = "POST, GET, OPTIONS";
    response.headers["Access-Control-Allow-Headers"] =
        "Content-Type, Authorization, X-Client-Version, X-Firebase-gmpid, X-Firebase-Client, X-Firebase-Locale, "
        "X-Firebase-AppCheck";
    // Seconds: a browser may reuse this answer for an hour.
    response.headers["Access-Control-Max-Age"] = "3600";
    return response;
}

} // namespace quorrel::server::auth
