/*
 * Starts the server processes to measure and brings client connections to a signed-in state. A
 * Target owns its child process, which ends with it, so it has to be kept while its connections
 * are in use. The token that startDatabase reads is what openConnections signs in with.
 */
#include "BenchTargets.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace quorrel::bench {

Target startDatabase(const fs::path& program, const fs::path& work, const std::string& extraConfig,
                     int idleTimeoutSeconds)
{
    // Gives each server of a run its own folder and configuration: server-1 with server-1.toml,
    // then server-2.
    static int instance = 0;
    fs::path data = work / ("server-" + std::to_string(++instance));
    fs::create_directories(data);
    fs::path config = work / ("server-" + std::to_string(instance) + ".toml");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // child is started.
    std::ofstream(config) << "log_level = \"warning\"\nio_threads = " << BenchIoThreads
                          << "\n[net]\nidle_timeout_seconds = " << idleTimeoutSeconds << "\n"
                          << extraConfig;
    Target target;
    target.database = true;
    target.process =
        std::make_unique<ChildProcess>(std::vector<std::string>{program.string(), "--listen", "127.0.0.1:0", "--data",
                                                                data.string(), "--config", config.string()},
                                       std::chrono::seconds(30));
    // Read after the ChildProcess constructor has returned, thus after the child has printed its
    // ready line.
    std::ifstream tokenFile(data / "operator-token");
    std::getline(tokenFile, target.token);
    if (target.token.empty())
        throw std::runtime_error("no operator token in " + data.string());
    return target;
}

Target startEcho(const fs::path& self)
{
    Target target;
    target.process = std::make_unique<ChildProcess>(std::vector<std::string>{self.string(), "--echo-server"},
                                                    std::chrono::seconds(10));
    return target;
}

void expectOk(const std::string& reply)
{
    // A plain text search, so it matches compact JSON without a space after the colon, as dump()
    // writes it.
    if (reply.find(R"("s":"ok")") == std::string::npos)
        throw std::runtime_error("the server refused a request: " + reply);
}

void awaitReply(BenchConnection& connection, int r)
{
    for (;;) {
        auto message = nlohmann::json::parse(connection.receive());
        const auto& d = message["d"];
        // A message without "d" yields null above, for which contains() is false, so it is skipped
        // like a push.
        if (message["t"] == "d" && d.contains("r") && d["r"] == r) {
            expectOk(message.dump());
            return;
        }
    }
}

std::string authFrame(int r, const std::string& credential)
{
    // With r = 1 and credential "x" this gives {"d":{"a":"auth","b":{"cred":"x"},"r":1},"t":"d"}.
    return nlohmann::json{{"t", "d"}, {"d", {{"r", r}, {"a", "auth"}, {"b", {{"cred", credential}}}}}}.dump();
}

std::vector<BenchConnection> openConnections(boost::asio::io_context& io, const Target& target, int count)
{
    std::vector<BenchConnection> connections;
    connections.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        connections.emplace_back(io, target.port());
        if (target.database)
            (void)connections.back().receive(); // the hello
    }
    if (target.database) {
        const std::string auth = authFrame(1, target.token);
        // Every request goes out before the first reply is awaited. Number 1 can serve them all
        // because each reply is read from its own connection.
        for (auto& connection : connections)
            connection.send(auth);
        for (auto& connection : connections)
            awaitReply(connection, 1);
    }
    return connections;
}

} // namespace quorrel::bench
