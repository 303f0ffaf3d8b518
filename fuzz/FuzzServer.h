#pragma once
// An in-process engine and network state for the server's fuzz targets: a database in a private
// temporary folder (on tmpfs when there is one), rules that let every request reach the engine,
// and a token check standing in for the sign-in service ("user:<uid>" signs in as <uid>; anything
// else is refused), so hostile input exercises the protocol code rather than the rule refusals.

#include "server/auth/TokenVerdict.h"
#include "server/net/SharedState.h"
#include "server/tree/Engine.h"

#include "common/Log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace quorrel::fuzz {

namespace auth = server::auth;
namespace net = server::net;
namespace storage = server::storage;
namespace tree = server::tree;

class FuzzServer {
public:
    FuzzServer()
    {
        // Hostile input is logged at every turn; a fuzzer meets thousands a second.
        log::setSink([](log::Level, std::string_view) {});
        std::filesystem::path base =
            std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "quorrel-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        _folder = pattern;
        tree::EngineOptions options;
        options.databaseFile = _folder / "tree.db";
        options.rules = nlohmann::json::parse(R"json({"rules": {".read": true, ".write": true,
            "users": {"$uid": {".write": "auth != null && auth.uid == $uid",
                               ".validate": "!newData.exists() || newData.hasChildren(['Id'])"}},
            "counters": {".indexOn": ["n"], "$c": {".validate": "newData.isNumber() || !newData.exists()"}}}})json");
        options.durability = storage::Durability::Os;
        auto opened = tree::Engine::open(std::move(options));
        if (!opened.status.ok()) {
            std::fprintf(stderr, "engine: %s\n", opened.status.message.c_str());
            std::abort();
        }
        _engine = std::move(opened.engine);

        net::Services services;
        services.engine = _engine.get();
        services.operatorToken = "operator-token-for-fuzzing";
        services.verifyIdToken = [](std::string_view token) {
            auth::TokenVerdict verdict;
            constexpr std::string_view prefix = "user:";
            if (token.substr(0, prefix.size()) == prefix && token.size() > prefix.size() && token.size() < 64) {
                std::string uid(token.substr(prefix.size()));
                const auto exp = std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count()
                    + 3600;
                verdict.identity = auth::VerifiedIdentity{uid, {{"sub", uid}, {"user_id", uid}, {"exp", exp}}};
            }
            return verdict;
        };
        net::NetLimits limits;
        limits.maxMessageBytes = 1 << 20;
        limits.maxHttpBodyBytes = 1 << 20;
        limits.maxOnDisconnectOperations = 100;
        _state = std::make_unique<net::SharedState>(std::move(services), limits);
    }

    ~FuzzServer()
    {
        _state.reset();
        _engine.reset();
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

    [[nodiscard]] net::SharedState& state() { return *_state; }
    [[nodiscard]] tree::Engine& engine() { return *_engine; }

    // Keeps the tree small across inputs: every write a run makes is removed again now and then.
    void clearTreeEvery(unsigned inputs)
    {
        if (++_inputs % inputs != 0) {
            return;
        }
        _engine->set(0, tree::Identity::operatorAccess(), "/", nullptr, std::nullopt, [](tree::WriteResult) {});
        _engine->flush();
    }

private:
    std::filesystem::path _folder;
    std::unique_ptr<tree::Engine> _engine;
    std::unique_ptr<net::SharedState> _state;
    unsigned _inputs = 0;
};

} // namespace quorrel::fuzz
