#pragma once
// Plain HTTP request and response values passed between the network layer and the services that
// answer REST calls (database REST API, sign-in service, verification pages). The network layer
// converts to and from the wire; services stay pure functions from request to response.

#include <map>
#include <string>

namespace quorrel::server::http {

struct HttpRequest {
    std::string method;                            // "GET", "POST", ...
    std::string path;                              // percent-decoded path, without the query
    std::multimap<std::string, std::string> query; // decoded query parameters
    std::map<std::string, std::string> headers;    // header names in lower case
    std::string body;
    std::string remoteAddress; // peer IP, for throttling and logs

    [[nodiscard]] const std::string* header(const std::string& lowerCaseName) const
    {
        auto it = headers.find(lowerCaseName);
        return it == headers.end() ? nullptr : &it->second;
    }
    [[nodiscard]] const std::string* param(const std::string& name) const
    {
        auto it = query.find(name);
        return it == query.end() ? nullptr : &it->second;
    }
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::map<std::string, std::string> headers;
    std::string body;
};

} // namespace quorrel::server::http
