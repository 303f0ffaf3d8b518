/*
 * Owns one Server, started in the constructor and stopped by the destructor at the latest; apart
 * from the data folder, queries are passed on to it.
 */
#include "server/app/EmbeddedServer.h"

#include "server/app/Server.h"

namespace quorrel::server::app {

EmbeddedServer::EmbeddedServer(std::filesystem::path dataDir, std::uint16_t port, std::optional<ServerConfig> config)
    : _dataDir(std::move(dataDir))
{
    ServerConfig settings = config.value_or(ServerConfig{});
    // Set after the copy, so these three override whatever the given configuration holds.
    settings.listenHost = "127.0.0.1";
    settings.listenPort = port;
    settings.dataDir = _dataDir;
    _server = std::make_unique<Server>(std::move(settings));
    // If this throws, the destructor does not run, but the unique_ptr still destroys the Server.
    _server->start();
}

EmbeddedServer::~EmbeddedServer() { stop(); }

std::uint16_t EmbeddedServer::port() const { return _server->port(); }

std::string EmbeddedServer::url() const { return "http://127.0.0.1:" + std::to_string(port()); }

const std::filesystem::path& EmbeddedServer::dataDir() const { return _dataDir; }

std::string EmbeddedServer::operatorToken() const { return _server->operatorToken(); }

void EmbeddedServer::stop() { _server->stop(); }

net::NetStats EmbeddedServer::netStats() const { return _server->netStats(); }

} // namespace quorrel::server::app
