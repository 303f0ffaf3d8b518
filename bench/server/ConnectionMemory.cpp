/*
 * Measures what idle connections cost a server in resident memory and what one sign-in costs it in
 * CPU time. The memory run starts an echo server and one database server per kind of connection,
 * reads each server's resident size, lets child processes of this same program open the
 * connections, and reads the sizes again at two fixed moments. Those children run
 * RunConnectionClients and report through the ready line that ChildProcess waits for. The sign-in
 * run keeps its connections in this process and reads the server's CPU time around each batch.
 */
#include "ConnectionMemory.h"

#include "BenchHttp.h"
#include "BenchTargets.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace quorrel::bench {

namespace {

constexpr int WantedConnections = 20000;
constexpr int ConnectionsPerClientProcess = 5000;
constexpr int Accounts = 100; // the signed-in connections share them, as people's devices do
constexpr auto ShortlyAfter = std::chrono::seconds(3);
constexpr auto LongAfter = std::chrono::seconds(40); // the server pings after 30 s of silence
constexpr int SignInBatch = 1000;
// Shared by both sides: the client process prints it and the parent's ChildProcess waits for it,
// so the two must match.
constexpr std::string_view ClientsReady = "bench clients ready";

struct Account {
    std::string uid;
    std::string token;
};

// A server whose limits let the bench's connections and sign-ups in, with the default idle timeout.
Target startMeasuredDatabase(const fs::path& program, const fs::path& work, int connections)
{
    // The 100 spare connections leave room for the warm-up connection held beside the measured
    // ones. The text ends inside the [auth] table, so a top-level setting has to go before it.
    return startDatabase(program, work,
                         "max_connections = " + std::to_string(connections + 100)
                             + "\n[auth]\nmax_sign_ups_per_address = 100000\nmax_queued_hashes = 1000\n",
                         60);
}

// Thread t takes the indexes t, t + 4, t + 8 and so on, so each slot of `made` has one writer and
// needs no lock.
std::vector<Account> signUp(const Target& target, int count, const std::string& prefix)
{
    std::vector<Account> made(static_cast<std::size_t>(count));
    std::vector<std::thread> threads;
    constexpr int Threads = 4;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            for (int i = t; i < count; i += Threads) {
                const HttpReply reply = accounts(target.port(), "signUp",
                                                 {{"email", prefix + std::to_string(i) + "@example.com"},
                                                  {"password", "secreto" + std::to_string(i)},
                                                  {"returnSecureToken", true}});
                // A refused sign-up leaves its slot's token empty, and the check after the joins
                // turns that into an exception on the calling thread.
                if (reply.status == 200)
                    made[std::size_t(i)] = {reply.body.value("localId", ""), reply.body.value("idToken", "")};
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (const auto& account : made)
        if (account.token.empty())
            throw std::runtime_error("a sign-up failed on the bench's server");
    return made;
}

// The stream closes on return, so the lines are in the file before a client process is started
// with its path. An empty list still creates the file, which the bare and echo clients get as an
// argument.
fs::path writeTokens(const fs::path& file, const std::vector<Account>& accounts)
{
    std::ofstream out(file);
    for (const auto& account : accounts)
        out << account.uid << ' ' << account.token << '\n';
    return file;
}

// `r` is the request number that awaitReply later looks for, so it must differ from the sign-in's
// 1 on the same connection.
std::string listenFrame(int r, const std::string& path)
{
    return nlohmann::json{{"t", "d"}, {"d", {{"r", r}, {"a", "q"}, {"b", {{"p", path}, {"h", ""}}}}}}.dump();
}

// The name is also the key in the `measured` map and the prefix of the sign-up addresses, so it
// must be unique.
struct Kind {
    std::string name;  // as the client process takes it
    std::string label; // as printed
};

const std::vector<Kind> Kinds = {
    {"bare", "bare (hello only)"}, {"signed", "signed in (100 accounts)"}, {"listener", "signed in + one listener"}};

// Members are destroyed in reverse order, so the clients are stopped before the target they are
// connected to.
struct Measured {
    Target target;
    std::vector<std::unique_ptr<ChildProcess>> clients;
    std::size_t before = 0;
    std::size_t shortly = 0;
    std::size_t later = 0;
};

// Converts before subtracting, because an unsigned difference would wrap if the server had shrunk.
// For example, growth from 20,000,000 to 120,000,000 bytes over 20,000 connections gives 5,000.
double perConnection(std::size_t after, std::size_t before, int count)
{
    return (double(after) - double(before)) / count;
}

} // namespace

// The limit is read again after the change, so the result is what is really in force even if the
// change was refused. The cap keeps an unlimited value within an int.
int RaiseOpenFileLimit()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return int(std::min<rlim_t>(limit.rlim_cur, 1 << 30));
}

// Takes the connections through the stages that KIND asks for: open, sign in, listen. In the last
// two, all requests go out before the first reply is awaited, and the ready line comes after the
// last reply.
int RunConnectionClients(const std::vector<std::string>& args)
{
    if (args.size() != 5) {
        std::cerr << "bench_server --clients PORT SOURCE_ADDRESS COUNT KIND TOKENS_FILE\n";
        return 2;
    }
    RaiseOpenFileLimit();
    const auto port = std::uint16_t(std::stoi(args[0]));
    const std::string& source = args[1];
    const int count = std::stoi(args[2]);
    const std::string& kind = args[3];
    std::vector<Account> tokens;
    std::ifstream in(args[4]);
    for (Account account; in >> account.uid >> account.token;)
        tokens.push_back(account);

    boost::asio::io_context io;
    std::vector<BenchConnection> connections;
    connections.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        connections.emplace_back(io, port, source);
        // The echo server sends nothing on its own, so waiting for a hello from it would block for
        // good.
        if (kind != "echo")
            (void)connections.back().receive(); // the hello
    }
    if (kind == "signed" || kind == "listener") {
        if (tokens.empty())
            throw std::runtime_error("no tokens for signed-in connections");
        // Tokens are handed out in turn: with 100 of them connection 250 gets number 50, and 5,000
        // connections put 50 on each account.
        for (std::size_t i = 0; i < connections.size(); ++i)
            connections[i].send(authFrame(1, tokens[i % tokens.size()].token));
        for (auto& connection : connections)
            awaitReply(connection, 1);
    }
    if (kind == "listener") {
        // Each listens to its own account's user record, as the app does.
        for (std::size_t i = 0; i < connections.size(); ++i)
            connections[i].send(listenFrame(2, "/users/" + tokens[i % tokens.size()].uid));
        for (auto& connection : connections)
            awaitReply(connection, 2);
    }
    std::cerr << ClientsReady << std::endl;
    // pause() returns after a handled signal, hence the loop. Not returning also keeps
    // `connections`, and so the sockets, alive.
    for (;;)
        ::pause(); // idle until the bench ends this process
}

void PrintConnectionMemory(const fs::path& program, const fs::path& work, const fs::path& self)
{
    // The server holds one descriptor per connection besides its own few.
    const int count = std::min(WantedConnections, RaiseOpenFileLimit() - 100);
    // Rounds up, so a remainder gets its own process: 20,000 connections need 4, and 12,000 need
    // 3.
    const int processes = (count + ConnectionsPerClientProcess - 1) / ConnectionsPerClientProcess;

    std::map<std::string, Measured> measured;
    measured["echo"].target = startEcho(self);
    for (const auto& kind : Kinds)
        measured[kind.name].target = startMeasuredDatabase(program, work, count);
    std::map<std::string, fs::path> tokenFiles;
    for (auto& [name, entry] : measured) {
        tokenFiles[name] = work / (name + "-tokens.txt");
        // Signing up before the first reading puts the accounts' own memory into `before`, so it
        // is not charged to the connections.
        writeTokens(tokenFiles[name],
                    name == "signed" || name == "listener" ? signUp(entry.target, Accounts, name)
                                                           : std::vector<Account>{});
    }

    boost::asio::io_context io;
    // One connection per server stays open through the whole run, so what a server allocates for
    // its first connection falls into `before`. It is not part of `count`.
    std::vector<BenchConnection> warm;
    for (auto& [name, entry] : measured) {
        warm.emplace_back(io, entry.target.port());
        if (entry.target.database)
            (void)warm.back().receive();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (auto& [name, entry] : measured)
        entry.before = entry.target.process->residentBytes();

    // All client processes start at once, so every connection is about as old as the others.
    std::vector<std::thread> starters;
    std::mutex mutex;
    std::string failure;
    int source = 2;
    for (auto& [name, entry] : measured)
        for (int p = 0; p < processes; ++p, ++source) {
            // The last process takes what is left: 12,000 connections split into 5,000, 5,000 and
            // 2,000.
            const int share = std::min(ConnectionsPerClientProcess, count - p * ConnectionsPerClientProcess);
            std::vector<std::string> argv = {self.string(),
                                             "--clients",
                                             std::to_string(entry.target.port()),
                                             "127.0.0." + std::to_string(source),
                                             std::to_string(share),
                                             name == "echo" ? "echo" : name,
                                             tokenFiles[name].string()};
            // `argv` is copied because the loop's vector is gone before the thread finishes. The
            // reference to `clients` stays valid because map entries do not move.
            starters.emplace_back([&, argv, &clients = entry.clients] {
                try {
                    // The constructor blocks until the client is ready, so it runs outside the
                    // lock; otherwise the clients would start one after another.
                    auto client =
                        std::make_unique<ChildProcess>(argv, std::chrono::seconds(300), std::string(ClientsReady));
                    std::lock_guard lock(mutex);
                    clients.push_back(std::move(client));
                } catch (const std::exception& error) {
                    std::lock_guard lock(mutex);
                    failure = error.what();
                }
            });
        }
    for (auto& starter : starters)
        starter.join();
    // Checked after the joins, since throwing past a joinable thread would terminate the program.
    if (!failure.empty())
        throw std::runtime_error("a client process failed: " + failure);
    // Counted from when the slowest client is ready. Both waits use this same moment, so the time
    // spent on the first readings does not delay the second.
    const auto ready = std::chrono::steady_clock::now();
    std::this_thread::sleep_until(ready + ShortlyAfter);
    for (auto& [name, entry] : measured)
        entry.shortly = entry.target.process->residentBytes();
    std::this_thread::sleep_until(ready + LongAfter);
    for (auto& [name, entry] : measured)
        entry.later = entry.target.process->residentBytes();

    const Measured& echo = measured["echo"];
    const double echoBytes = perConnection(echo.shortly, echo.before, count);
    // `source` has moved one past the last address used, hence the - 1.
    std::printf("memory per connection at %d connections (%d client processes from 127.0.0.2-%d), bytes:\n", count,
                processes * int(measured.size()), source - 1);
    std::printf("  %-34s %10s %10s %12s\n", "", "after 3 s", "after 40 s", "3 s / echo");
    for (const auto& kind : Kinds) {
        const Measured& entry = measured[kind.name];
        const double shortly = perConnection(entry.shortly, entry.before, count);
        std::printf("  %-34s %10.0f %10.0f %12.2f\n", kind.label.c_str(), shortly,
                    perConnection(entry.later, entry.before, count), shortly / echoBytes);
    }
    std::printf("  %-34s %10.0f %10.0f\n", "echo server (bare)", echoBytes,
                perConnection(echo.later, echo.before, count));
    if (count < WantedConnections)
        std::printf("  (scaled down from %d connections: the open-file limit allows %d)\n", WantedConnections, count);
}

// Uses one server and one account for all levels. Connections stay open from level to level, so
// each level builds on the sockets signed in before it.
void PrintSignInCost(const fs::path& program, const fs::path& work)
{
    // This process holds every connection: its own limit bounds the largest count.
    const int limit = RaiseOpenFileLimit() - 200 - SignInBatch;
    std::vector<int> levels;
    for (int level : {0, 2500, 5000, 10000, 15000})
        if (level <= limit)
            levels.push_back(level);
    Target target = startMeasuredDatabase(program, work, levels.back() + SignInBatch);
    const Account account = signUp(target, 1, "same").front();

    boost::asio::io_context io;
    std::vector<BenchConnection> connections;
    connections.reserve(std::size_t(levels.back() + SignInBatch));
    const std::string auth = authFrame(1, account.token);
    // Opens connections up to `total`, all signed in as the account; gives the server CPU per sign-in.
    auto signInUpTo = [&](std::size_t total) {
        const std::size_t first = connections.size();
        while (connections.size() < total) {
            connections.emplace_back(io, target.port());
            (void)connections.back().receive(); // the hello
        }
        // Read after the new connections have their hellos, so opening them is not counted as
        // sign-in cost.
        const double cpu = target.process->cpuSeconds();
        for (std::size_t i = first; i < total; ++i)
            connections[i].send(auth);
        for (std::size_t i = first; i < total; ++i)
            awaitReply(connections[i], 1);
        return (target.process->cpuSeconds() - cpu) / double(total - first);
    };
    std::printf("server CPU per sign-in, with N sockets of the same account signed in already (%d sign-ins each):\n",
                SignInBatch);
    double first = 0;
    for (int level : levels) {
        // Fills up to the level untimed. After level 0 there are 1,000 sockets, so level 2,500
        // adds 1,500 here and then times the step to 3,500. The test also keeps signInUpTo from
        // dividing by zero new connections.
        if (std::size_t(level) > connections.size())
            (void)signInUpTo(std::size_t(level));
        const double seconds = signInUpTo(std::size_t(level + SignInBatch));
        // Level 0 comes first in the list, so the divisor is set before any ratio is printed.
        if (level == 0)
            first = seconds;
        std::printf("  N = %6d   %8.3f ms   /N=0 %6.2f\n", level, seconds * 1e3, seconds / first);
    }
}

} // namespace quorrel::bench
