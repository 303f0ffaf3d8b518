/*
 * Builds a RestTarget from a request in three steps, path, caller and query, where a missing token
 * leaves the caller anonymous and a refused token, an over-nested value or a rejected query ends
 * the work with a reason in `error`.
 */
#include "server/net/RestRequest.h"

#include "server/net/JsonNesting.h"

#include <map>

namespace quorrel::server::net {

std::string restToken(const http::HttpRequest& request)
{
    // An `auth` parameter wins as soon as it is present, even when empty; the header is then not
    // read.
    if (const std::string* token = request.param("auth")) {
        return *token;
    }
    if (const std::string* authorization = request.header("authorization")) {
        constexpr std::string_view prefix = "Bearer ";
        if (authorization->compare(0, prefix.size(), prefix) == 0) {
            return authorization->substr(prefix.size());
        }
    }
    return {};
}

std::optional<RestTarget> readRestTarget(const Services& services, const http::HttpRequest& request, std::string& error,
                                         bool& unauthorized)
{
    unauthorized = false;
    RestTarget target;
    std::string_view path = request.path;
    // The path must already end in `.json`, as five characters are cut unchecked: `/a/b.json`
    // gives `/a/b`, and a bare `.json` gives the root.
    path.remove_suffix(std::string_view(".json").size());
    target.path = path.empty() ? "/" : std::string(path);

    if (auto token = restToken(request); !token.empty()) {
        auto identification = identify(services, token);
        if (!identification.identity) {
            error = "Could not verify the auth token: " + identification.refusal;
            unauthorized = true;
            return std::nullopt;
        }
        target.identity = *identification.identity;
        target.expiresAtMs = identification.expiresAtMs;
    }

    std::map<std::string, std::string> params;
    for (const auto& [name, value] : request.query) {
        // Query values are JSON; refused on the text, before anything parses and copies them.
        if (jsonNestsDeeperThan(value)) {
            error = "Invalid query parameter " + name + ": the JSON value is nested too deeply.";
            return std::nullopt;
        }
        params.emplace(name, value);
    }
    // A nullopt query alone is valid, so failure is told by the text in `error`; text left there
    // by the caller would look like one.
    error.clear();
    target.query = tree::Query::fromRest(params, &error);
    if (!target.query && !error.empty()) {
        return std::nullopt;
    }
    return target;
}

} // namespace quorrel::server::net
