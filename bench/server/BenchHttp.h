#pragma once
// Plain HTTP/1.1 requests of the benchmarks to the sign-in service: one connection per call.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace quorrel::bench {

struct HttpReply {
    int status = 0;
    nlohmann::json body; // discarded when the body is not JSON
};

HttpReply post(std::uint16_t port, const std::string& target, const std::string& body, const std::string& type);
// POST /identitytoolkit.googleapis.com/v1/accounts:METHOD with a JSON body.
HttpReply accounts(std::uint16_t port, const std::string& method, const nlohmann::json& body);

} // namespace quorrel::bench
