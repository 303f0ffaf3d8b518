// The app's database client beside the server's own figures, both measured in this run against
// one in-process quorrel-server on loopback:
//   acknowledged writes per second, one at a time and with 256 in flight;
//   set-to-child-added latency from one connection to another (median, p99).
// The raw rows speak the protocol directly (no client logic), so the client's rows show what
// the client adds.
//
// usage: bench_tree_client
#include "RawDatabaseClient.h"
#include "TestServer.h"
#include "common/Log.h"
#include "platform/tree/Database.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;
using nlohmann::json;
using quorrel::test::RawDatabaseClient;
using quorrel::tree::Database;
using quorrel::tree::Reference;

namespace {

constexpr int SequentialWrites = 2000;
constexpr int PipelinedWrites = 20000;
constexpr int Window = 256; // below the server's limit of writes in flight per connection
constexpr int LatencySamples = 1000;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Latency {
    double medianUs = 0;
    double p99Us = 0;
};

Latency summarize(std::vector<double> samplesUs)
{
    std::sort(samplesUs.begin(), samplesUs.end());
    return {samplesUs[samplesUs.size() / 2], samplesUs[samplesUs.size() * 99 / 100]};
}

void runLoopUntil(const std::function<bool()>& done)
{
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (Clock::now() > deadline) throw std::runtime_error("timed out");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
}

// ---- raw protocol ----

double rawSequentialWritesPerSecond(RawDatabaseClient& raw)
{
    const auto start = Clock::now();
    for (int i = 0; i < SequentialWrites; ++i) {
        const int r = raw.request("p", {{"p", "/raw/seq/" + std::to_string(i)}, {"d", {{"n", i}}}});
        if (raw.readReply(r)["s"] != "ok") throw std::runtime_error("raw write refused");
    }
    return SequentialWrites / secondsSince(start);
}

double rawPipelinedWritesPerSecond(RawDatabaseClient& raw)
{
    int sent = 0;
    int acknowledged = 0;
    const auto send = [&] {
        raw.request("p", {{"p", "/raw/pipe/" + std::to_string(sent)}, {"d", {{"n", sent}}}});
        ++sent;
    };
    const auto start = Clock::now();
    while (sent < Window) send();
    while (acknowledged < PipelinedWrites) {
        const auto message = raw.readMessage();
        if (!message) throw std::runtime_error("raw pipelined write timed out");
        if (!(*message)["d"].contains("r")) continue;
        if ((*message)["d"]["b"]["s"] != "ok") throw std::runtime_error("raw write refused");
        ++acknowledged;
        if (sent < PipelinedWrites) send();
    }
    return PipelinedWrites / secondsSince(start);
}

Latency rawSetToChildAdded(RawDatabaseClient& writer, RawDatabaseClient& listener)
{
    const int listen = listener.request("q", {{"p", "/raw/latency"}, {"h", ""}});
    if (listener.readReply(listen)["s"] != "ok") throw std::runtime_error("raw listen refused");
    std::vector<double> samples;
    for (int i = 0; i < LatencySamples; ++i) {
        const auto start = Clock::now();
        const int r = writer.request("p", {{"p", "/raw/latency/k" + std::to_string(100000 + i)}, {"d", i}});
        if (!listener.readPush()) throw std::runtime_error("raw push timed out");
        samples.push_back(secondsSince(start) * 1e6);
        writer.readReply(r);
    }
    return summarize(std::move(samples));
}

// ---- the app's client ----

// Awaits writes of {"n": i} to base/i for i taken from `next` until `count`; counts the
// acknowledged ones.
QCoro::Task<> writeChain(Reference base, int* next, int count, int* acknowledged)
{
    while (*next < count) {
        const int i = (*next)++;
        const json value = {{"n", i}};
        const auto result = co_await base.child(QString::number(i)).setValue(value);
        if (!result.ok()) throw std::runtime_error("client write refused");
        ++*acknowledged;
    }
}

double clientSequentialWritesPerSecond(Database& database)
{
    int next = 0;
    int acknowledged = 0;
    const auto start = Clock::now();
    auto chain = writeChain(database.reference("client/seq"), &next, SequentialWrites, &acknowledged);
    runLoopUntil([&] { return acknowledged == SequentialWrites; });
    return SequentialWrites / secondsSince(start);
}

double clientPipelinedWritesPerSecond(Database& database)
{
    // `Window` chains of awaited writes keep that many in flight, like the raw row.
    int next = 0;
    int acknowledged = 0;
    const auto start = Clock::now();
    std::vector<QCoro::Task<>> chains;
    for (int c = 0; c < Window; ++c)
        chains.push_back(writeChain(database.reference("client/pipe"), &next, PipelinedWrites, &acknowledged));
    runLoopUntil([&] { return acknowledged == PipelinedWrites; });
    return PipelinedWrites / secondsSince(start);
}

Latency clientSetToChildAdded(Database& writer, Database& listener)
{
    int reported = 0;
    Clock::time_point reportedAt;
    auto handle = listener.reference("client/latency").onChildAdded([&](const QString&, const json&) {
        reportedAt = Clock::now();
        ++reported;
    });
    // Attached once the (empty) location's copy is complete.
    auto settle = listener.reference("client/latency").getValue();
    runLoopUntil([&] { return settle.isReady(); });

    std::vector<double> samples;
    const Reference base = writer.reference("client/latency");
    for (int i = 0; i < LatencySamples; ++i) {
        const auto start = Clock::now();
        auto write = base.child(QStringLiteral("k%1").arg(100000 + i)).setValue(i);
        runLoopUntil([&] { return reported == i + 1; });
        samples.push_back(std::chrono::duration<double>(reportedAt - start).count() * 1e6);
        runLoopUntil([&] { return write.isReady(); });
    }
    handle.detach();
    return summarize(std::move(samples));
}

std::unique_ptr<Database> connectedClient(const quorrel::test::TestServer& server)
{
    auto database = std::make_unique<Database>(QUrl(QString::fromStdString(server.url())));
    database->setIdToken(QString::fromStdString(server.operatorToken()));
    runLoopUntil([&] { return database->isConnected(); });
    return database;
}

void row(const char* what, double raw, double client, const char* unit)
{
    std::printf("%-44s raw %10.0f %-8s client %10.0f %-8s client/raw %.2f\n", what, raw, unit, client, unit,
                client / raw);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    quorrel::log::setSink([](quorrel::log::Level level, std::string_view text) {
        if (level >= quorrel::log::Level::Warning) std::cerr << text << '\n';
    });
    try {
        quorrel::test::TestServer server;
        RawDatabaseClient rawWriter(server.port());
        RawDatabaseClient rawListener(server.port());
        rawWriter.authenticate(server.operatorToken());
        rawListener.authenticate(server.operatorToken());
        auto writer = connectedClient(server);
        auto listener = connectedClient(server);

        // Sequential before pipelined, raw before client, each on fresh paths of the same server.
        const double rawSequential = rawSequentialWritesPerSecond(rawWriter);
        const double clientSequential = clientSequentialWritesPerSecond(*writer);
        const double rawPipelined = rawPipelinedWritesPerSecond(rawWriter);
        const double clientPipelined = clientPipelinedWritesPerSecond(*writer);
        const Latency rawLatency = rawSetToChildAdded(rawWriter, rawListener);
        const Latency clientLatency = clientSetToChildAdded(*writer, *listener);

        std::printf("quorrel-server in-process on loopback; raw protocol client vs the app's database client\n");
        row("acknowledged writes/s, one at a time", rawSequential, clientSequential, "writes/s");
        row("acknowledged writes/s, 256 in flight", rawPipelined, clientPipelined, "writes/s");
        row("set-to-child-added latency, median", rawLatency.medianUs, clientLatency.medianUs, "us");
        row("set-to-child-added latency, p99", rawLatency.p99Us, clientLatency.p99Us, "us");
    } catch (const std::exception& e) {
        std::cerr << "bench_tree_client: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
