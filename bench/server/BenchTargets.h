#pragma once
// The servers the server benchmark measures, started as child processes: quorrel-server with a
// configuration of the bench's own, or the echo reference; and the protocol steps every figure
// needs (open connections, sign in, await a reply).

#include "BenchConnection.h"
#include "ChildProcess.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quorrel::bench {

constexpr unsigned BenchIoThreads = 2;

// One server under test: quorrel-server or the echo reference.
struct Target {
    bool database = false;
    std::unique_ptr<ChildProcess> process;
    std::string token; // the operator token, for the database

    std::uint16_t port() const { return process->port(); }
};

// quorrel-server on a fresh data folder under `work`; `extraConfig` goes into its [net] table
// (or opens tables of its own). Idle connections are pinged after half of `idleTimeoutSeconds`.
Target startDatabase(const std::filesystem::path& program, const std::filesystem::path& work,
                     const std::string& extraConfig = "", int idleTimeoutSeconds = 3600);
// The echo reference: this very program started with --echo-server.
Target startEcho(const std::filesystem::path& self);

void expectOk(const std::string& reply);
// Reads until the reply to request r, skipping pushes; throws unless it is "ok".
void awaitReply(BenchConnection& connection, int r);
// The database protocol's sign-in request, numbered r.
std::string authFrame(int r, const std::string& credential);

// `count` connections to the target, read past the hello and signed in with the operator token
// (database only); sign-ins are pipelined over all connections, as many clients would.
std::vector<BenchConnection> openConnections(boost::asio::io_context& io, const Target& target, int count);

} // namespace quorrel::bench
