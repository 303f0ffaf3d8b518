#include "server/app/Server.h"

#include "common/Log.h"
#include "server/app/OperatorToken.h"
#include "server/auth/AuthService.h"
#include "server/net/IdentityWatch.h"
#include "server/net/NetServer.h"
#include "server/rules/ShippedRules.h"
#include "server/tree/Engine.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <stdexcept>

namespace quorrel::server::app {

namespace fs = std::filesystem;

struct Server::Parts {
    ServerConfig config;
    std::string operatorToken;
    std::unique_ptr<tree::Engine> engine;
    std::unique_ptr<auth::AuthService> auth;
    // Set once the port is known (verification links name it); requests before that get 503.
    std::atomic<auth::AuthService*> liveAuth{nullptr};
    std::shared_ptr<net::IdentityWatch> identityWatch;
    std::unique_ptr<net::NetServer> net;
    std::uint16_t port = 0;
    bool stopped = false;
};

namespace {

void prepareDataFolder(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder)) {
        throw std::runtime_error("cannot use the data folder " + folder.string() + ": " + error.message());
    }
    // Accounts, keys and the operator token live here: keep the folder private.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
}

std::string hostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
        return "node";
    }
    std::string id(name);
    // Only what a node id may hold.
    std::replace_if(
        id.begin(), id.end(), [](unsigned char c) { return !std::isalnum(c) && c != '-' && c != '.'; }, '_');
    return id.substr(0, 64);
}

} // namespace

Server::Server(ServerConfig config) : _parts(std::make_unique<Parts>())
{
    _parts->config = std::move(config);
    const auto& dataDir = _parts->config.dataDir;
    prepareDataFolder(dataDir);
    _parts->operatorToken = loadOrCreateOperatorToken(dataDir);

    tree::EngineOptions options;
    options.databaseFile = dataDir / "tree.sqlite";
    // No rules at all in the engine means any signed-in user; only asked for by name.
    if (_parts->config.access == Access::Permissive) {
        log::warning("access is permissive: any signed-in user may read and write the whole tree");
    } else if (_parts->config.rulesFile.empty()) {
        options.rules = rules::shippedRules();
    } else {
        options.rulesFile = _parts->config.rulesFile;
    }
    options.durability = _parts->config.durability;
    options.limits = _parts->config.engineLimits;
    options.engine = _parts->config.storageEngine;
    options.cluster = _parts->config.cluster;
    if (options.cluster.nodeId.empty()) {
        options.cluster.nodeId = hostName();
    }
    auto opened = tree::Engine::open(std::move(options));
    if (!opened.engine) {
        throw std::runtime_error(opened.status.message);
    }
    _parts->engine = std::move(opened.engine);
}

Server::~Server() { stop(); }

std::uint16_t Server::start()
{
    auto& parts = *_parts;
    net::Services services;
    services.engine = parts.engine.get();
    services.operatorToken = parts.operatorToken;
    services.verifyIdToken = [&parts](std::string_view token) {
        auto* auth = parts.liveAuth.load();
        return auth ? auth->verifyIdToken(token) : auth::TokenVerdict{};
    };
    services.authHttp = [&parts](http::HttpRequest request, net::Services::AuthReply reply) {
        auto* auth = parts.liveAuth.load();
        if (!auth) {
            http::HttpResponse busy;
            busy.status = 503;
            busy.body = R"({"error":"starting"})";
            reply(std::move(busy));
            return;
        }
        auth->handleAsync(std::move(request), std::move(reply));
    };
    parts.identityWatch = std::make_shared<net::IdentityWatch>([&parts](std::int64_t& cursor) {
        auto* auth = parts.liveAuth.load();
        return auth ? auth->revocationsAfter(cursor) : std::vector<auth::AccountRevocation>{};
    });
    services.identityWatch = parts.identityWatch;
    parts.net = std::make_unique<net::NetServer>(std::move(services), parts.config.limits, parts.config.ioThreads);
    parts.port = parts.net->bind(parts.config.listenHost, parts.config.listenPort);

    auto authSettings = parts.config.auth;
    if (parts.config.storageEngine == tree::StorageEngine::Postgresql) {
        authSettings.sharedStoreUrl = parts.config.cluster.url;
    }
    if (authSettings.publicBaseUrl.empty()) {
        authSettings.publicBaseUrl = "http://" + parts.config.listenHost + ":" + std::to_string(parts.port);
    }
    parts.auth = std::make_unique<auth::AuthService>(std::move(authSettings), parts.config.dataDir);
    // A deleted account leaves no revocation behind: its sessions here end at once.
    parts.auth->onAccountDeleted(
        [watch = std::weak_ptr<net::IdentityWatch>(parts.identityWatch)](const std::string& uid) {
            if (auto alive = watch.lock())
                alive->pokeAccount(uid);
        });
    parts.liveAuth = parts.auth.get();
    parts.identityWatch->start();
    // Accept only now: a client reconnecting while the sign-in service was still missing would
    // have its valid token refused.
    parts.net->run();
    log::info("serving data folder " + parts.config.dataDir.string());
    return parts.port;
}

std::uint16_t Server::port() const { return _parts->port; }

const std::string& Server::operatorToken() const { return _parts->operatorToken; }

net::NetStats Server::netStats() const { return _parts->net ? _parts->net->stats() : net::NetStats{}; }

void Server::stop()
{
    auto& parts = *_parts;
    if (parts.stopped) {
        return;
    }
    parts.stopped = true;
    if (parts.identityWatch) {
        parts.identityWatch->stop(); // it reads the sign-in service, which goes below
    }
    if (parts.net) {
        parts.net->stop(); // closes connections; their onDisconnect writes enter the engine
    }
    parts.engine->flush();
    // The sign-in service before the network: its hashing threads answer through the network's
    // executor, which must outlive them. No network thread calls it any more.
    parts.liveAuth = nullptr;
    parts.auth.reset();
    parts.net.reset();
}

} // namespace quorrel::server::app
