#pragma once
// A small blocking HTTP client (libcurl) for tools and tests that talk to quorrel-server's REST
// paths: quorrelctl and the test fixtures.
//
// Thread-safety: each call is independent and may run on any thread.

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace quorrel::server::client {

struct RestResponse {
    long status = 0; // HTTP status; 0 when no answer came
    std::string body;
    std::map<std::string, std::string> headers; // names in lower case
    std::string transportError;                 // set when status is 0
};

struct RestRequest {
    std::string method = "GET";
    std::string url;
    std::string body;
    std::vector<std::string> headers; // "Name: value"
    std::chrono::seconds timeout{30};
};

[[nodiscard]] RestResponse send(const RestRequest& request);

// Percent-encodes a query value or a path segment.
[[nodiscard]] std::string urlEncode(const std::string& text);

} // namespace quorrel::server::client
