#pragma once
// A real server on loopback with one verified account, and raw protocol clients signed in as it.

#include "RawDatabaseClient.h"
#include "TestServer.h"
#include "server/app/ServerConfig.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorrel::test {

class ProtocolTest : public ::testing::Test {
protected:
    explicit ProtocolTest(const server::app::ServerConfig& config = {}) : server(config)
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

    TestServer server;
    TestAccount account;
};

} // namespace quorrel::test
