#pragma once
// The composition root of quorrel-server: opens the data folder (operator token, tree storage,
// accounts), loads the rules, builds the engine and the sign-in service, and puts the network
// front on one port. Used by the quorrel-server program and by EmbeddedServer.
//
// Thread-safety: construct, start and stop from one thread; everything runs on the server's own
// threads afterwards.

#include "server/app/ServerConfig.h"
#include "server/net/NetStats.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quorrel::server::app {

class Server {
public:
    // Opens everything but does not listen yet. Throws std::runtime_error with a clear message
    // (unusable data folder, invalid rules file, storage that cannot be opened).
    explicit Server(ServerConfig config);
    ~Server(); // stops
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on the configured address and returns the bound port.
    std::uint16_t start();
    [[nodiscard]] std::uint16_t port() const;
    [[nodiscard]] const std::string& operatorToken() const;

    // Graceful: stop accepting, close connections (their onDisconnect operations run), wait for
    // every write taken to be durable. Idempotent.
    void stop();

    // The network layer's connection slots and live session objects (zero before start).
    [[nodiscard]] net::NetStats netStats() const;

private:
    struct Parts;
    std::unique_ptr<Parts> _parts;
};

} // namespace quorrel::server::app
