#pragma once
// A real server on loopback with one verified account, and raw protocol clients signed in as it.

#include "RawDatabaseClient.h"
#include "TestServer.h"
#include "server/app/ServerConfig.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace quorrel::test {

class ProtocolTest : public ::testing::Test {
protected:
    // The protocol is tested on paths of its own, so any signed-in user may read and write.
    explicit ProtocolTest(server::app::ServerConfig config = {}) : server(permissive(std::move(config)))
    {
        account = server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
    }

    std::unique_ptr<RawDatabaseClient> connect() { return std::make_unique<RawDatabaseClient>(server.port()); }

    std::unique_ptr<RawDatabaseClient> connectSignedIn()
    {
        auto client = connect();
        auto answer = client->authenticate(account.idToken);
        EXPECT_EQ(answer["s"], "ok") << answer.dump();
        return client;
    }

    // Sends one request and returns its reply body {"s":..,"d":..}.
    static nlohmann::json call(RawDatabaseClient& client, const std::string& action, const nlohmann::json& body,
                               std::vector<nlohmann::json>* before = nullptr)
    {
        return client.readReply(client.request(action, body), before);
    }

    static server::app::ServerConfig permissive(server::app::ServerConfig config)
    {
        config.access = server::app::Access::Permissive;
        return config;
    }

    TestServer server;
    TestAccount account;
};

} // namespace quorrel::test
