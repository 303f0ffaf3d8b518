// quorrel-server over the raw WebSocket protocol, each figure beside the same traffic against a
// bare loopback WebSocket echo server measured in the same run:
//   acknowledged durable writes per second, sequential and pipelined;
//   set-to-listener latency between two connections (median, p99);
//   pushes per second to 1,000 listeners of one location;
//   memory per connection, bare, signed in and with a listener, at 20,000 connections (fewer when
//   the open-file limit is lower), and the CPU of one sign-in beside thousands of the same account
//   (ConnectionMemory.h);
//   another connection's write latency while a closing connection's 100,000 onDisconnect
//   operations run;
//   a write's latency with 0 / 1,000 / 10,000 tagged listeners (equalTo queries on a location of
//   1,000 children), for a write elsewhere while another client writes to that location, and for a
//   write to that location;
//   acknowledged writes with durability "os" beside the default "fsync".
//
//   with --engine postgresql --nodes N instead: durable writes/s, sequential and pipelined, on one
//   SQLite node beside 1..N nodes on PostgreSQL with a synchronous standby, and set-to-listener
//   latency from one node to another beside within one node.
//
// usage: bench_server [--server PATH] [--dir DIR] [--only on-disconnect|memory|sign-in|traffic]
//                     [--engine sqlite|postgresql] [--nodes N]
// Both servers run as child processes with two I/O threads, so their memory is measured apart.
#include "BenchTargets.h"
#include "ConnectionMemory.h"
#include "EchoServer.h"
#include "PostgresPair.h"

#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using quorrel::bench::awaitReply;
using quorrel::bench::BenchConnection;
using quorrel::bench::ChildProcess;
using quorrel::bench::expectOk;
using quorrel::bench::openConnections;
using quorrel::bench::startDatabase;
using quorrel::bench::startEcho;
using quorrel::bench::Target;

namespace {

constexpr auto MeasuredTime = std::chrono::seconds(3);
constexpr int PipelineWindow = 256; // below the server's limit of writes in flight per connection
constexpr int LatencySamples = 2000;
constexpr int FanOutListeners = 1000;
constexpr int FanOutRounds = 100;
constexpr std::size_t FanOutReaders = 4;
constexpr int QueryLocationChildren = 1000;
constexpr int ListensPerConnection = 1000;
constexpr int MaxLatencyWrites = 300;
constexpr auto LatencyBudget = std::chrono::seconds(3); // per figure: a slow server gives fewer samples

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Pastes the path in without JSON escaping, so it must hold no quotes or backslashes. r is the
// number the reply carries back, and n makes each written value differ.
std::string setFrame(int r, const std::string& path, int n)
{
    return R"({"t":"d","d":{"r":)" + std::to_string(r) + R"(,"a":"p","b":{"p":")" + path
        + R"(","d":{"Id":"u1","nombre":"Ana","n":)" + std::to_string(n) + "}}}}";
}

// What the writer sends in the relay figures: a set for the database, a relayed frame for the echo.
std::string relayFrame(const Target& target, int r, const std::string& path, int n)
{
    // The '*' makes the echo server relay the frame to the other connections. The rest of the
    // bytes match the database's frame, so both carry nearly the same load.
    return target.database ? setFrame(r, path, n) : "*" + setFrame(r, path, n);
}

// The echo server needs no subscription, since a '*' frame reaches all other open connections. For
// the database this returns only when every listener has its "ok", so writes sent afterwards find
// them all registered.
void listenAll(std::vector<BenchConnection>& listeners, const Target& target, const std::string& path)
{
    if (!target.database)
        return;
    std::string listen = R"({"t":"d","d":{"r":2,"a":"q","b":{"p":")" + path + R"(","h":""}}})";
    for (auto& listener : listeners)
        listener.send(listen);
    for (auto& listener : listeners)
        awaitReply(listener, 2);
}

// Keeps one write in flight, so the rate is the inverse of the full round trip. Every write goes
// to a new path.
double sequentialWrites(boost::asio::io_context& io, const Target& target)
{
    auto connections = openConnections(io, target, 1);
    auto& connection = connections.front();
    int done = 0;
    auto start = Clock::now();
    while (Clock::now() - start < MeasuredTime) {
        connection.send(setFrame(10 + done, "/bench/sequential/" + std::to_string(done), done));
        std::string reply = connection.receive();
        if (target.database)
            expectOk(reply);
        ++done;
    }
    // Divides by the time really elapsed, since the last round trip can end after the three
    // seconds.
    return done / secondsSince(start);
}

// Fills a window of 256 writes, then sends one new write for each reply, so the window stays full
// until the time is up. After 5 replies, sent is 261 and done is 5, still 256 apart.
double pipelinedWrites(boost::asio::io_context& io, const Target& target)
{
    auto connections = openConnections(io, target, 1);
    auto& connection = connections.front();
    int sent = 0;
    int done = 0;
    auto start = Clock::now();
    for (; sent < PipelineWindow; ++sent)
        connection.send(setFrame(10 + sent, "/bench/pipelined/" + std::to_string(sent), sent));
    while (done < sent) {
        std::string reply = connection.receive();
        if (target.database)
            expectOk(reply);
        ++done;
        // Once the time is up nothing more is sent, and the loop drains the window until done
        // reaches sent. Those last replies count in both the total and the elapsed time.
        if (Clock::now() - start < MeasuredTime) {
            connection.send(setFrame(10 + sent, "/bench/pipelined/" + std::to_string(sent), sent));
            ++sent;
        }
    }
    return done / secondsSince(start);
}

struct Latency {
    double medianMicroseconds;
    double p99Microseconds;
};

// The listener on `listenerTarget` when given (another node of a cluster), else on `target`.
Latency setToListener(boost::asio::io_context& io, const Target& target, const Target* listenerTarget = nullptr)
{
    auto connections = openConnections(io, target, 1);
    auto& writer = connections[0];
    std::vector<BenchConnection> listener = openConnections(io, listenerTarget ? *listenerTarget : target, 1);
    listenAll(listener, target, "/bench/latency");
    std::vector<double> samples;
    for (int i = 0; i < LatencySamples + 100; ++i) {
        auto start = Clock::now();
        writer.send(relayFrame(target, 10 + i, "/bench/latency", i));
        (void)listener[0].receive();
        double micros = secondsSince(start) * 1e6;
        if (target.database)
            expectOk(writer.receive());
        if (i >= 100) // the first ones warm up both ends
            samples.push_back(micros);
    }
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

// Sends 100 writes in a burst and times until all 1,000 listeners have read each of them, 100,000
// messages in total. The burst stays below the 256 writes that the pipelined figure keeps in
// flight.
double pushesToListeners(boost::asio::io_context& io, const Target& target)
{
    auto writers = openConnections(io, target, 1);
    auto listeners = openConnections(io, target, FanOutListeners);
    listenAll(listeners, target, "/bench/fanout");
    auto start = Clock::now();
    for (int round = 0; round < FanOutRounds; ++round)
        writers[0].send(relayFrame(target, 10 + round, "/bench/fanout", round));
    // Several reading threads, so one client thread does not cap the figure.
    std::vector<std::thread> readers;
    // A flag rather than a throw, because an exception leaving a thread's function ends the
    // process. It is checked after the join.
    std::atomic<bool> wrongMessage = false;
    for (std::size_t reader = 0; reader < FanOutReaders; ++reader)
        readers.emplace_back([&, reader] {
            // The stride gives each connection to exactly one thread, so no connection needs a
            // lock. A thread reads all rounds of one listener before it moves to the next.
            for (std::size_t i = reader; i < listeners.size(); i += FanOutReaders)
                for (int round = 0; round < FanOutRounds; ++round)
                    if (std::string push = listeners[i].receive();
                        push.find(R"("a":"d")") == std::string::npos && !push.starts_with('*'))
                        wrongMessage = true;
        });
    for (auto& reader : readers)
        reader.join();
    double seconds = secondsSince(start);
    if (wrongMessage)
        throw std::runtime_error("a listener got something else than a push");
    // The writer's replies are left until the clock has stopped, so reading them does not count
    // against the push rate.
    if (target.database)
        for (int round = 0; round < FanOutRounds; ++round)
            expectOk(writers[0].receive());
    return double(FanOutListeners) * FanOutRounds / seconds;
}

struct LatencyFigure {
    double medianMicroseconds = 0;
    double p99Microseconds = 0;
    std::size_t samples = 0;
};

// Needs at least one sample, because size() - 1 would wrap around on an empty vector. With 3
// samples the median is index 1 and the p99 index 2, the largest; with 300 they are 150 and 297.
LatencyFigure summarize(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[std::min(samples.size() - 1, samples.size() * 99 / 100)],
            samples.size()};
}

// Acknowledged set latency of one connection, up to MaxLatencyWrites writes or LatencyBudget.
LatencyFigure writeLatency(BenchConnection& writer, const Target& target, const std::function<std::string(int)>& path)
{
    std::vector<double> samples;
    auto begin = Clock::now();
    // At least three samples are taken even when they overrun the budget, so a very slow server
    // still gives a figure.
    for (int i = 0; i < MaxLatencyWrites && (samples.size() < 3 || Clock::now() - begin < LatencyBudget); ++i) {
        auto start = Clock::now();
        writer.send(setFrame(10 + i, path(i), i));
        if (target.database)
            awaitReply(writer, 10 + i);
        else
            (void)writer.receive();
        samples.push_back(secondsSince(start) * 1e6);
    }
    return summarize(std::move(samples));
}

// Puts the same id at both ends of the range, so the query selects a single value of Id: user 7
// gives u7 in sp and in ep. The caller gives each query its own tag.
std::string equalToListen(int r, int tag, int user)
{
    const std::string id = "u" + std::to_string(user);
    return R"({"t":"d","d":{"r":)" + std::to_string(r) + R"(,"a":"q","b":{"p":"/bench/q","q":{"sp":")" + id
        + R"(","sin":true,"ep":")" + id + R"(","ein":true,"i":"Id"},"t":)" + std::to_string(tag) + R"(,"h":""}}})";
}

struct QueryLoad {
    LatencyFigure elsewhere; // a write elsewhere while another client writes to /bench/q
    LatencyFigure same;      // a write to /bench/q
};

// `listeners` tagged equalTo queries on /bench/q (1,000 children), each matching one child.
QueryLoad writesBesideTaggedListeners(boost::asio::io_context& io, const fs::path& program, const fs::path& work,
                                      int listeners)
{
    // A fresh server for each count, so no listeners or data from the previous count weigh on this
    // one. Declared first, it is destroyed last, after the connections to it have closed.
    Target target = startDatabase(program, work);
    auto writers = openConnections(io, target, 2);
    // Child g7 holds Id u7, so the query for user 7 matches that child and no other.
    nlohmann::json children = nlohmann::json::object();
    for (int i = 0; i < QueryLocationChildren; ++i)
        children["g" + std::to_string(i)] = {{"Id", "u" + std::to_string(i)}, {"nombre", "Grupo"}};
    writers[0].send(
        nlohmann::json{{"t", "d"}, {"d", {{"r", 5}, {"a", "p"}, {"b", {{"p", "/bench/q"}, {"d", children}}}}}}.dump());
    awaitReply(writers[0], 5);

    // Rounds up: 0 listeners need 0 connections, 1,000 need 1 and 10,000 need 10.
    auto listening = openConnections(io, target, (listeners + ListensPerConnection - 1) / ListensPerConnection);
    // Request numbers restart at 100 on each connection, while tags run from 1 over all of them.
    // Users repeat after 1,000, so with 10,000 listeners each child is matched by ten queries.
    for (int i = 0; i < listeners; ++i)
        listening[std::size_t(i / ListensPerConnection)].send(
            equalToListen(100 + i % ListensPerConnection, i + 1, i % QueryLocationChildren));
    // Waits only for the last request of each connection, relying on replies coming in request
    // order. With 10,000 listeners and c = 9, 1,000 remain, so it waits for number 1099.
    for (std::size_t c = 0; c < listening.size(); ++c)
        awaitReply(listening[c], 100 + std::min(ListensPerConnection, listeners - int(c) * ListensPerConnection) - 1);

    QueryLoad load;
    // Another client keeps writing to the listened location meanwhile.
    std::atomic<bool> stop = false;
    // Writes on its own connection, so its replies never mix with those of the timed writer. The
    // flag is tested between writes, so the last one has been answered when the thread ends.
    std::thread busy([&] {
        for (int i = 0; !stop; ++i) {
            writers[1].send(
                setFrame(1'000'000 + i, "/bench/q/g" + std::to_string(i % QueryLocationChildren) + "/n", i));
            awaitReply(writers[1], 1'000'000 + i);
        }
    });
    load.elsewhere = writeLatency(writers[0], target, [](int i) { return "/bench/elsewhere/" + std::to_string(i); });
    // The busy client is stopped and joined before the next figure, which then measures the writes
    // to /bench/q alone.
    stop = true;
    busy.join();
    // 7 shares no factor with 1,000, so up to 300 writes reach 300 different children: 0, 7, 14,
    // and at i = 143 child 1.
    load.same = writeLatency(writers[0], target, [](int i) {
        return "/bench/q/g" + std::to_string((i * 7) % QueryLocationChildren) + "/m";
    });
    return load;
}

void printLatency(const std::string& what, const LatencyFigure& server, const LatencyFigure& baseline,
                  const LatencyFigure& echo)
{
    std::printf("%-60s %10.0f us median %10.0f us p99 (%3zu)  /0 listeners %8.2f  server/echo %8.2f\n", what.c_str(),
                server.medianMicroseconds, server.p99Microseconds, server.samples,
                server.medianMicroseconds / baseline.medianMicroseconds,
                server.medianMicroseconds / echo.medianMicroseconds);
}

// 100,000 onDisconnect operations of one connection run when it closes, while another connection
// writes one value at a time: that writer's worst and 99th-percentile latency during the close,
// beside the same writes with no close going on; and the server's memory per operation held.
struct Stall {
    double p99Microseconds = 0;
    double maxMicroseconds = 0;
};

// The same writes timed twice, without and then during the close, so their ratio shows what the
// close costs other clients.
struct DisconnectLoad {
    Stall quiet;
    Stall closing;
    double bytesPerOperation = 0;
    double closeSeconds = 0;
};

DisconnectLoad writesBesideAClosingConnection(boost::asio::io_context& io, const fs::path& program,
                                              const fs::path& work)
{
    constexpr int Operations = 100000;
    Target target;
    // A server that exits over the setting makes the ChildProcess constructor throw before target
    // is assigned, so the second attempt starts clean in a folder of its own.
    try {
        target = startDatabase(program, work, "max_on_disconnect_operations = " + std::to_string(Operations) + "\n");
    } catch (const std::runtime_error&) {
        target = startDatabase(program, work); // a server without the setting (nor its limit)
    }
    auto connections = openConnections(io, target, 3);
    auto& leaving = connections[0];
    auto& writer = connections[1];
    auto& watcher = connections[2];
    DisconnectLoad load;
    const double before = double(target.process->residentBytes());
    for (int i = 0; i < Operations; ++i)
        leaving.send(R"({"t":"d","d":{"r":)" + std::to_string(10 + i) + R"(,"a":"o","b":{"p":"/bench/presence/)"
                     + std::to_string(i) + R"(","d":{"estado":"fuera","n":)" + std::to_string(i) + "}}}}");
    // Every operation is confirmed before the memory is read, so the division by their number
    // holds.
    for (int i = 0; i < Operations; ++i)
        expectOk(leaving.receive());
    load.bytesPerOperation = (double(target.process->residentBytes()) - before) / Operations;
    // The watcher sees the last operation's value arrive.
    watcher.send(R"({"t":"d","d":{"r":2,"a":"q","b":{"p":"/bench/presence/)" + std::to_string(Operations - 1)
                 + R"(","h":""}}})");
    // The listen must be confirmed before the close begins, because the watcher's next message
    // marks the end of the operations.
    awaitReply(watcher, 2);

    // Writes one value at a time while the span lasts or more() holds. The quiet run passes one
    // second and a condition that is false; the closing run passes no span and goes on until the
    // closer is done. At least one write must be timed, because the result indexes the samples.
    auto timedWrites = [&](std::chrono::milliseconds span, const std::function<bool()>& more) {
        std::vector<double> samples;
        auto start = Clock::now();
        for (int i = 0; Clock::now() - start < span || more(); ++i) {
            auto sent = Clock::now();
            writer.send(setFrame(1000000 + i, "/bench/other/" + std::to_string(i % 100), i));
            expectOk(writer.receive());
            samples.push_back(secondsSince(sent) * 1e6);
        }
        std::sort(samples.begin(), samples.end());
        return Stall{samples[std::min(samples.size() - 1, samples.size() * 99 / 100)], samples.back()};
    };
    load.quiet = timedWrites(std::chrono::milliseconds(1000), [] { return false; });

    std::atomic<bool> closed = false;
    auto closeStart = Clock::now();
    // Runs beside the timed writes, which stay on this thread. The new connection is opened before
    // the assignment drops the old one, so closeSeconds includes that opening too.
    std::thread closer([&] {
        leaving = BenchConnection(io, target.port()); // drops the old connection: its operations run
        (void)leaving.receive();                      // the new one's hello
        (void)watcher.receive();                      // the last operation reached the watcher
        load.closeSeconds = secondsSince(closeStart);
        closed = true;
    });
    // closeSeconds is a plain double written by the closer; it is read only after the join below.
    load.closing = timedWrites(std::chrono::milliseconds(0), [&] { return !closed.load(); });
    closer.join();
    return load;
}

// Printed with the results, because the cost of a durable write depends on the file system under
// the data folder.
std::string fileSystemOf(const fs::path& folder)
{
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0)
        return "unknown";
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53: return "ext4";
    case 0x01021994: return "tmpfs (writes are not durable on disk: figures flatter the server)";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    case 0x794C7630: return "overlayfs";
    default: return "other";
    }
}

// For a rate, a ratio above 1 favours the server; for memory, it means that the server uses more
// than the echo.
void printRate(const char* what, double server, double echo, const char* unit)
{
    std::printf("%-52s %12.0f %-10s  echo %12.0f %-10s  server/echo %.3f\n", what, server, unit, echo, unit,
                server / echo);
}

// Writes, latency and fan-out beside the echo server; durability os; tagged listeners.
void printTraffic(boost::asio::io_context& io, const fs::path& program, const fs::path& work, const fs::path& self)
{
    Target database = startDatabase(program, work);
    Target echo = startEcho(self);
    printRate("acknowledged durable writes/s, sequential", sequentialWrites(io, database), sequentialWrites(io, echo),
              "/s");
    printRate("acknowledged durable writes/s, pipelined (256)", pipelinedWrites(io, database),
              pipelinedWrites(io, echo), "/s");
    Latency serverLatency = setToListener(io, database);
    Latency echoLatency = setToListener(io, echo);
    std::printf("%-52s %12.0f %-10s  echo %12.0f %-10s  server/echo %.3f\n", "set-to-listener latency, median",
                serverLatency.medianMicroseconds, "us", echoLatency.medianMicroseconds, "us",
                serverLatency.medianMicroseconds / echoLatency.medianMicroseconds);
    std::printf("%-52s %12.0f %-10s  echo %12.0f %-10s  server/echo %.3f\n", "set-to-listener latency, p99",
                serverLatency.p99Microseconds, "us", echoLatency.p99Microseconds, "us",
                serverLatency.p99Microseconds / echoLatency.p99Microseconds);
    printRate("pushes/s to 1,000 listeners of one location", pushesToListeners(io, database),
              pushesToListeners(io, echo), "/s");

    // The same writes acknowledged once the operating system has them, not the disk.
    Target osDatabase;
    try {
        osDatabase = startDatabase(program, work, "[storage]\ndurability = \"os\"\n");
    } catch (const std::runtime_error& error) {
        std::printf("durability os: the server does not start with it (%s)\n", error.what());
    }
    if (osDatabase.process) {
        const double fsyncSequential = sequentialWrites(io, database), osSequential = sequentialWrites(io, osDatabase);
        const double fsyncPipelined = pipelinedWrites(io, database), osPipelined = pipelinedWrites(io, osDatabase);
        const double echoSequential = sequentialWrites(io, echo);
        std::printf("%-52s %12.0f %-10s  fsync %11.0f %-10s  os/fsync %.3f  os/echo %.3f\n",
                    "writes/s, sequential, durability os", osSequential, "/s", fsyncSequential, "/s",
                    osSequential / fsyncSequential, osSequential / echoSequential);
        std::printf("%-52s %12.0f %-10s  fsync %11.0f %-10s  os/fsync %.3f\n",
                    "writes/s, pipelined (256), durability os", osPipelined, "/s", fsyncPipelined, "/s",
                    osPipelined / fsyncPipelined);
    }
    osDatabase = Target();

    // Tagged listeners: each count on a fresh server.
    database = Target();
    {
        auto echoConnections = openConnections(io, echo, 1);
        const LatencyFigure echoLatency =
            writeLatency(echoConnections[0], echo, [](int i) { return "/bench/echo/" + std::to_string(i); });
        std::optional<QueryLoad> baseline;
        for (int listeners : {0, 1000, 10000}) {
            const QueryLoad load = writesBesideTaggedListeners(io, program, work, listeners);
            if (!baseline)
                baseline = load;
            const std::string count = listeners == 0 ? "0" : std::to_string(listeners / 1000) + ",000";
            printLatency("write latency, " + count + " tagged listeners elsewhere (busy there)", load.elsewhere,
                         baseline->elsewhere, echoLatency);
            printLatency("write latency, " + count + " tagged listeners on the same location", load.same,
                         baseline->same, echoLatency);
        }
    }
}

// Runs `measure` on every target at once (one thread each); the sum of the figures.
double together(const std::vector<Target>& targets, double (*measure)(boost::asio::io_context&, const Target&))
{
    std::vector<double> figures(targets.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < targets.size(); ++i)
        threads.emplace_back([&, i] {
            boost::asio::io_context io;
            figures[i] = measure(io, targets[i]);
        });
    for (auto& thread : threads)
        thread.join();
    double sum = 0;
    for (double figure : figures)
        sum += figure;
    return sum;
}

// Durable writes on one SQLite node beside 1..`nodes` nodes on a PostgreSQL primary with a
// synchronous standby (one writer connection per node, all at once), and set-to-listener latency
// from one node to another beside within one node.
void printCluster(boost::asio::io_context& io, const fs::path& program, const fs::path& work, int nodes)
{
    Target sqlite = startDatabase(program, work);
    const double sqliteSequential = sequentialWrites(io, sqlite);
    const double sqlitePipelined = pipelinedWrites(io, sqlite);
    sqlite = Target();
    std::printf("%-52s %12.0f %-10s\n", "durable writes/s, sequential, 1 SQLite node", sqliteSequential, "/s");
    std::printf("%-52s %12.0f %-10s\n", "durable writes/s, pipelined (256), 1 SQLite node", sqlitePipelined, "/s");

    quorrel::bench::PostgresPair pg(work);
    std::vector<Target> cluster;
    for (int n = 1; n <= nodes; ++n) {
        cluster.push_back(startDatabase(program, work,
                                        "[storage]\nengine = \"postgresql\"\nurl = \"" + pg.url()
                                            + "\"\n[cluster]\nnode_id = \"bench-" + std::to_string(n) + "\"\n"));
        const double sequential = together(cluster, sequentialWrites);
        const double pipelined = together(cluster, pipelinedWrites);
        const std::string nodesText = std::to_string(n) + " PostgreSQL node" + (n > 1 ? "s" : "");
        std::printf("%-52s %12.0f %-10s  sqlite %10.0f %-10s  cluster/sqlite %.3f\n",
                    ("durable writes/s, sequential, " + nodesText).c_str(), sequential, "/s", sqliteSequential, "/s",
                    sequential / sqliteSequential);
        std::printf("%-52s %12.0f %-10s  sqlite %10.0f %-10s  cluster/sqlite %.3f\n",
                    ("durable writes/s, pipelined (256), " + nodesText).c_str(), pipelined, "/s", sqlitePipelined, "/s",
                    pipelined / sqlitePipelined);
    }
    if (cluster.size() < 2)
        return;
    const Latency within = setToListener(io, cluster[0]);
    const Latency across = setToListener(io, cluster[0], &cluster[1]);
    std::printf("%-52s %12.0f %-10s  one node %8.0f %-10s  across/one %.3f\n",
                "set-to-listener latency across nodes, median", across.medianMicroseconds, "us",
                within.medianMicroseconds, "us", across.medianMicroseconds / within.medianMicroseconds);
    std::printf("%-52s %12.0f %-10s  one node %8.0f %-10s  across/one %.3f\n",
                "set-to-listener latency across nodes, p99", across.p99Microseconds, "us", within.p99Microseconds, "us",
                across.p99Microseconds / within.p99Microseconds);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--echo-server") {
        quorrel::bench::RunEchoServer(0, quorrel::bench::BenchIoThreads);
        return 0;
    }
    if (!args.empty() && args[0] == "--clients") {
        try {
            return quorrel::bench::RunConnectionClients({args.begin() + 1, args.end()});
        } catch (const std::exception& error) {
            std::cerr << "bench_server clients: " << error.what() << std::endl;
            return 1;
        }
    }
    fs::path program = QUORREL_SERVER_PROGRAM;
    fs::path work = fs::temp_directory_path();
    std::string only;
    std::string engine = "sqlite";
    int nodes = 3;
    const std::vector<std::string> parts = {"on-disconnect", "memory", "sign-in", "traffic"};
    for (std::size_t i = 0; i < args.size(); i += 2) {
        if (i + 1 == args.size()) {
            std::cerr << "bench_server: " << args[i] << " needs a value\n";
            return 2;
        }
        if (args[i] == "--server")
            program = args[i + 1];
        else if (args[i] == "--dir")
            work = args[i + 1];
        else if (args[i] == "--only" && std::find(parts.begin(), parts.end(), args[i + 1]) != parts.end())
            only = args[i + 1];
        else if (args[i] == "--engine" && (args[i + 1] == "sqlite" || args[i + 1] == "postgresql"))
            engine = args[i + 1];
        else if (args[i] == "--nodes" && std::atoi(args[i + 1].c_str()) >= 1)
            nodes = std::atoi(args[i + 1].c_str());
        else {
            std::cerr
                << "usage: bench_server [--server PATH] [--dir DIR] [--only on-disconnect|memory|sign-in|traffic]\n"
                   "                    [--engine sqlite|postgresql] [--nodes N]\n";
            return 2;
        }
    }
    if (engine == "postgresql")
        only = "cluster"; // its own figures, beside one SQLite node
    auto runs = [&](const std::string& part) { return only.empty() || only == part; };
    work /= "quorrel-server-bench-" + std::to_string(::getpid());
    fs::create_directories(work);
    ::alarm(900); // a server that stops answering ends the run instead of hanging it

    quorrel::bench::RaiseOpenFileLimit();
    fs::path self = fs::read_symlink("/proc/self/exe");
    boost::asio::io_context io;
    try {
        std::printf("server bench: %s\n", program.c_str());
        std::printf("data folder %s on %s; %u cores; %u I/O threads in both servers\n\n", work.c_str(),
                    fileSystemOf(work).c_str(), std::thread::hardware_concurrency(), quorrel::bench::BenchIoThreads);

        if (runs("on-disconnect")) {
            // Its own server, so the stall it measures is not mixed with anything else.
            const DisconnectLoad load = writesBesideAClosingConnection(io, program, work);
            std::printf("%-52s %12.0f %-10s  quiet %11.0f %-10s  closing/quiet %.1f\n",
                        "write latency while 100,000 onDisconnect ops run, max", load.closing.maxMicroseconds, "us",
                        load.quiet.maxMicroseconds, "us", load.closing.maxMicroseconds / load.quiet.maxMicroseconds);
            std::printf("%-52s %12.0f %-10s  quiet %11.0f %-10s  closing/quiet %.1f\n",
                        "write latency while 100,000 onDisconnect ops run, p99", load.closing.p99Microseconds, "us",
                        load.quiet.p99Microseconds, "us", load.closing.p99Microseconds / load.quiet.p99Microseconds);
            std::printf("%-52s %12.0f %-10s  (all of them ran in %.2f s)\n", "memory per onDisconnect operation held",
                        load.bytesPerOperation, "bytes", load.closeSeconds);
        }
        if (runs("memory"))
            quorrel::bench::PrintConnectionMemory(program, work, self);
        if (runs("sign-in"))
            quorrel::bench::PrintSignInCost(program, work);
        if (runs("traffic"))
            printTraffic(io, program, work, self);
        if (only == "cluster")
            printCluster(io, program, work, nodes);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_server: %s\n", error.what());
        fs::remove_all(work);
        return 1;
    }
    fs::remove_all(work);
    return 0;
}
