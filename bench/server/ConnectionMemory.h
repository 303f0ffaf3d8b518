#pragma once
// What connections cost quorrel-server: resident bytes per connection (bare, signed in, signed in
// with one listener) at up to 20,000 connections, shortly after they open and after 40 s idle
// (past the server's first keep-alive ping), beside an echo server's bytes per connection; and
// the server CPU one sign-in costs with thousands of sockets of the same account signed in.

#include <filesystem>
#include <string>
#include <vector>

namespace quorrel::bench {

// The client side, run as a child process so that no process holds more descriptors than its
// limit: `--clients PORT SOURCE_ADDRESS COUNT KIND TOKENS_FILE` opens COUNT connections and stays
// until SIGTERM. KIND: echo, bare, signed, listener. TOKENS_FILE holds "uid token" lines.
int RunConnectionClients(const std::vector<std::string>& args);

void PrintConnectionMemory(const std::filesystem::path& program, const std::filesystem::path& work,
                           const std::filesystem::path& self);
void PrintSignInCost(const std::filesystem::path& program, const std::filesystem::path& work);

// Raises this process's open-file limit to its hard limit and gives the new limit.
int RaiseOpenFileLimit();

} // namespace quorrel::bench
