// quorrelctl tree: reads and writes a running server's database through its REST API, as the
// operator (the token from the server's data folder, or --token).

#include "CommandGroup.h"

#include "server/app/OperatorToken.h"
#include "server/app/ServerConfig.h"
#include "server/net/client/RestClient.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

namespace quorrel::ctl {

namespace {

namespace client = server::client;

const char* const kUsage = "tree {get PATH | set PATH [JSON] | update PATH [JSON] | delete PATH | export [FILE] | "
                           "import [FILE]} [--server URL] [--data DIR | --token TOKEN]";

// Where requests go and the token they carry. The server has no trailing slash, because restPath
// supplies the leading one.
struct Target {
    std::string server;
    std::string token;
};

// "/a/b c" -> "/a/b%20c.json"; each key is encoded so it cannot change the request's meaning.
std::string restPath(const std::string& path)
{
    // Empty keys are skipped, so leading, doubled and trailing slashes make no difference: "a//b/"
    // gives "/a/b.json". A path without keys is the root and gives "/.json".
    std::string out;
    std::stringstream keys(path);
    std::string key;
    while (std::getline(keys, key, '/')) {
        if (!key.empty()) {
            out += "/" + client::urlEncode(key);
        }
    }
    return (out.empty() ? "/" : out) + ".json";
}

// With exceptions turned off, the parser marks bad text as discarded. That is distinct from a JSON
// null, which is a valid value and passes.
nlohmann::json parseJson(const std::string& text)
{
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        throw std::runtime_error("the value is not valid JSON");
    }
    return value;
}

// Sends one request and returns the response body; a transport failure or a status of 300 or more
// throws, so callers handle only success.
std::string call(const Target& target, const std::string& method, const std::string& path, const std::string& body = "")
{
    client::RestRequest request;
    request.method = method;
    request.url = target.server + restPath(path);
    request.body = body;
    // Export and import move the whole database in a single request, so this limit has to cover
    // them as well as small reads.
    request.timeout = std::chrono::seconds(300);
    // The token goes in a header, not the URL, so it never lands in access logs.
    request.headers = {"Authorization: Bearer " + target.token, "Content-Type: application/json"};
    auto response = client::send(request);
    // Status 0 is treated as no HTTP answer at all, so the transport's own error is reported.
    if (response.status == 0) {
        throw std::runtime_error("cannot reach " + target.server + ": " + response.transportError);
    }
    if (response.status >= 300) {
        auto error = nlohmann::json::parse(response.body, nullptr, false);
        // An "error" member is shown as JSON, so a string keeps its quotes. Any other body is
        // shown as it came.
        std::string message = error.is_object() && error.contains("error") ? error["error"].dump() : response.body;
        throw std::runtime_error(method + " " + path + " failed (" + std::to_string(response.status) + "): " + message);
    }
    return response.body;
}

} // namespace

int TreeMain(const Args& input)
{
    Args args = input;
    Target target;
    target.server = TakeOption(args, "--server").value_or("http://127.0.0.1:9000");
    while (!target.server.empty() && target.server.back() == '/') {
        target.server.pop_back();
    }
    auto token = TakeOption(args, "--token");
    auto data = TakeOption(args, "--data");
    if (token && data) {
        throw UsageError("give --token or --data, not both");
    }
    // With --token the data folder is not consulted; otherwise the token is read from --data or
    // the default folder.
    target.token = token
        ? *token
        : server::app::readOperatorToken(data ? std::filesystem::path(*data) : server::app::defaultDataDir());

    auto command = Positional(args, 0);
    if (!command) {
        throw UsageError("expected a tree command");
    }
    auto path = Positional(args, 1);
    if (*command == "get" || *command == "delete") {
        ExpectAtMost(args, 2, kUsage);
        if (!path) {
            throw UsageError("expected a PATH");
        }
        auto body = call(target, *command == "get" ? "GET" : "DELETE", *path);
        // The body is parsed and dumped again to indent it by two spaces. A delete prints nothing.
        WriteOutput(std::nullopt, *command == "get" ? parseJson(body).dump(2) + "\n" : "");
        return 0;
    }
    if (*command == "set" || *command == "update") {
        ExpectAtMost(args, 3, kUsage);
        if (!path) {
            throw UsageError("expected a PATH");
        }
        // Three arguments mean the JSON was given inline, as in {"set", "a", "5"}; with two it
        // comes from standard input.
        auto value = parseJson(args.size() == 3 ? args[2] : ReadInput(std::nullopt));
        // Checked before sending, so a number or an array never leaves as a PATCH.
        if (*command == "update" && !value.is_object()) {
            throw std::runtime_error("update needs a JSON object of relative paths");
        }
        (void)call(target, *command == "set" ? "PUT" : "PATCH", *path, value.dump());
        return 0;
    }
    if (*command == "export") {
        ExpectAtMost(args, 2, kUsage);
        // Here the positional is the output file, not a database path. The response is fetched and
        // parsed before WriteOutput truncates the file, so a failed request leaves an existing
        // export intact.
        WriteOutput(path, parseJson(call(target, "GET", "/")).dump(2) + "\n");
        return 0;
    }
    if (*command == "import") {
        ExpectAtMost(args, 2, kUsage);
        // Text that is not valid JSON throws here, before any request is made.
        auto value = parseJson(ReadInput(path));
        (void)call(target, "PUT", "/", value.dump());
        return 0;
    }
    throw UsageError("unknown tree command \"" + *command + "\"");
}

} // namespace quorrel::ctl
