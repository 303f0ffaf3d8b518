#pragma once
// The whole quorrel-server (tree database, sign-in service, REST API) started in-process on a
// loopback port. Used by the app's embedded mode and by every backend test.
//
// The server runs on its own I/O threads, so the caller's main loop (a Qt event loop, a test) is
// never blocked by it and never has to pump it. All methods are thread-safe; `stop()` is
// idempotent and the destructor calls it.

#include "server/app/ServerConfig.h"
#include "server/net/NetStats.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quorrel::server::app {

class Server;

class EmbeddedServer {
public:
    // Starts at once and returns when the port accepts connections. `port` 0 picks a free port.
    // The listen address of `config` is ignored: the embedded server listens on 127.0.0.1 only.
    // Throws std::runtime_error when it cannot start (port taken, data folder unusable, rules
    // file invalid); the message says why.
    explicit EmbeddedServer(std::filesystem::path dataDir, std::uint16_t port = 0,
                            std::optional<ServerConfig> config = std::nullopt);
    ~EmbeddedServer();
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    [[nodiscard]] std::uint16_t port() const;
    // "http://127.0.0.1:PORT"; the WebSocket endpoint is the same address with ws:// and /.ws.
    [[nodiscard]] std::string url() const;
    [[nodiscard]] const std::filesystem::path& dataDir() const;
    // The operator token kept in the data folder; it bypasses the rules (for tools and tests).
    [[nodiscard]] std::string operatorToken() const;

    // Graceful stop: stops accepting, finishes writes in flight, closes every connection.
    void stop();

    // Connection slots in use and session objects alive, for leak checks.
    [[nodiscard]] net::NetStats netStats() const;

private:
    std::filesystem::path _dataDir;
    std::unique_ptr<Server> _server;
};

} // namespace quorrel::server::app
