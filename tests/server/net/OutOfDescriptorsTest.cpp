// quorrel-server under a low open-file limit (set in the child before it starts): it raises its
// soft limit to the hard one, and once out of descriptors it pauses accepting instead of
// spinning, keeps serving the connections it has, and accepts again when descriptors are freed.
// Under UBSan a polymorphic call the server first makes while out of descriptors is reported as an
// invalid vptr (the check probes memory through a pipe), so its periodic work (the identity watch)
// has made its calls once before it accepts.

#include "RawDatabaseClient.h"
#include "ServerProcess.h"

// Boost.Asio with g++ 12 needs <utility> first.
#include <utility>

#include <boost/asio.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

using namespace quorrel::test;
namespace asio = boost::asio;

TEST(OutOfDescriptors, AcceptingPausesWhileServingOpenConnectionsAndResumes)
{
    ServerProcess server({.openFileLimit = 40, .openFileHardLimit = 64});
    EXPECT_EQ(server.countLines("open-file limit raised from 40 to 64"), 1u);

    RawDatabaseClient early(server.port());
    ASSERT_EQ(early.authenticate(server.operatorToken())["s"], "ok");

    // More connections than descriptors are left; the rest wait in the backlog.
    asio::io_context io;
    std::vector<std::unique_ptr<asio::ip::tcp::socket>> flood;
    for (int i = 0; i < 80; ++i) {
        auto socket = std::make_unique<asio::ip::tcp::socket>(io);
        boost::system::error_code error;
        socket->connect({asio::ip::make_address("127.0.0.1"), server.port()}, error);
        if (!error) {
            flood.push_back(std::move(socket));
        }
    }
    ASSERT_TRUE(server.waitForLine("accept failed")) << "the limit was never reached";
    const double cpuBefore = server.cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double cpuUsed = server.cpuSeconds() - cpuBefore;
    EXPECT_LT(cpuUsed, 0.3) << "CPU seconds used in 2 s while out of descriptors";
    EXPECT_EQ(server.countLines("accept failed"), 1u) << "log lines about failed accepts";
    RecordProperty("cpu_seconds_in_2s_out_of_descriptors", std::to_string(cpuUsed));

    // The open connection is served throughout.
    EXPECT_EQ(early.readReply(early.request("p", {{"p", "/durante"}, {"d", 1}}))["s"], "ok");

    // Freed descriptors let new clients in again.
    flood.clear();
    std::unique_ptr<RawDatabaseClient> late;
    for (int attempt = 0; attempt < 100 && !late; ++attempt) {
        try {
            late = std::make_unique<RawDatabaseClient>(server.port());
        } catch (const std::exception&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ASSERT_TRUE(late);
    EXPECT_EQ(late->authenticate(server.operatorToken())["s"], "ok");
    EXPECT_TRUE(server.waitForLine("accepting connections again after"));
    EXPECT_TRUE(server.running());
}
