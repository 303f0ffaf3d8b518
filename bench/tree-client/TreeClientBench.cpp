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

// Measures raw protocol connections and the app's database client in alternating rounds against
// one in-process server, then prints the median of the rounds for each figure. Raw measurements
// block on replies, while client measurements turn the Qt event loop through runLoopUntil until a
// counter or task shows completion. Failures surface as exceptions that main turns into exit code
// 1, and the table is printed only after all rounds have finished. The round number is part of the
// paths written, so rounds do not overwrite one another's data.
constexpr int SequentialWrites = 2000;
constexpr int PipelinedWrites = 20000;
constexpr int Window = 256; // below the server's limit of writes in flight per connection
constexpr int LatencySamples = 1000;
// An odd count gives median a true middle round: with 3 it picks index 1 of the sorted values.
constexpr int Rounds = 3;

// Returns fractional seconds, so dividing an integer write count by it gives a floating-point
// rate.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Latency {
    double medianUs = 0;
    double p99Us = 0;
};

// Takes a copy because sorting reorders it. The input must not be empty; with an even count the
// result is the upper of the two middle values, not their average.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Sorts once and reads both figures by rank. With 1000 samples these are index 500 and index 990,
// leaving nine samples above the p99. The input must not be empty.
Latency summarize(std::vector<double> samplesUs)
{
    std::sort(samplesUs.begin(), samplesUs.end());
    return {samplesUs[samplesUs.size() / 2], samplesUs[samplesUs.size() * 99 / 100]};
}

void runLoopUntil(const std::function<bool()>& done)
{
    // The 60 seconds cover one whole call: all 20000 pipelined client writes share one deadline,
    // whereas each latency sample gets its own.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    // The condition is tested before any events are processed, so one that already holds returns
    // at once.
    while (!done()) {
        if (Clock::now() > deadline)
            throw std::runtime_error("timed out");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
}

// ---- raw protocol ----

double rawSequentialWritesPerSecond(RawDatabaseClient& raw, int round)
{
    const auto start = Clock::now();
    for (int i = 0; i < SequentialWrites; ++i) {
        // Reading the reply to this request before sending the next keeps exactly one write
        // outstanding, so the rate reflects full round trips.
        const int r =
            raw.request("p", {{"p", "/raw/seq/" + std::to_string(round) + "/" + std::to_string(i)}, {"d", {{"n", i}}}});
        if (raw.readReply(r)["s"] != "ok")
            throw std::runtime_error("raw write refused");
    }
    return SequentialWrites / secondsSince(start);
}

double rawPipelinedWritesPerSecond(RawDatabaseClient& raw, int round)
{
    int sent = 0;
    int acknowledged = 0;
    // Uses the current count for both the key and the value and increments it afterwards, so keys
    // run from 0 without gaps.
    const auto send = [&] {
        raw.request("p",
                    {{"p", "/raw/pipe/" + std::to_string(round) + "/" + std::to_string(sent)}, {"d", {{"n", sent}}}});
        ++sent;
    };
    const auto start = Clock::now();
    // Fills the window first; from then on each acknowledgement releases one new write. In-flight
    // writes stay at 256 until number 20000 is sent, after which the loop only drains the
    // remainder.
    while (sent < Window)
        send();
    while (acknowledged < PipelinedWrites) {
        const auto message = raw.readMessage();
        if (!message)
            throw std::runtime_error("raw pipelined write timed out");
        // Messages without a request number are not replies to a write, so they must not advance
        // the count or open a slot.
        if (!(*message)["d"].contains("r"))
            continue;
        if ((*message)["d"]["b"]["s"] != "ok")
            throw std::runtime_error("raw write refused");
        ++acknowledged;
        if (sent < PipelinedWrites)
            send();
    }
    return PipelinedWrites / secondsSince(start);
}

Latency rawSetToChildAdded(RawDatabaseClient& writer, RawDatabaseClient& listener, int round)
{
    const std::string path = "/raw/latency/" + std::to_string(round);
    const int listen = listener.request("q", {{"p", path}, {"h", ""}});
    // The listen has to be accepted before the first write, since each sample depends on a push
    // arriving for it.
    if (listener.readReply(listen)["s"] != "ok")
        throw std::runtime_error("raw listen refused");
    std::vector<double> samples;
    for (int i = 0; i < LatencySamples; ++i) {
        const auto start = Clock::now();
        // Starting at 100000 gives all keys the same width, k100000 to k100999, so their text
        // order matches the order of writing.
        const int r = writer.request("p", {{"p", path + "/k" + std::to_string(100000 + i)}, {"d", i}});
        if (!listener.readPush())
            throw std::runtime_error("raw push timed out");
        samples.push_back(secondsSince(start) * 1e6);
        // The writer's acknowledgement is read after the sample is taken, so waiting for it is not
        // counted, yet it is consumed before the next write.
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
        // The index is claimed before suspending, so no two chains write the same child.
        const int i = (*next)++;
        const json value = {{"n", i}};
        const auto result = co_await base.child(QString::number(i)).setValue(value);
        if (!result.ok())
            throw std::runtime_error("client write refused");
        ++*acknowledged;
    }
}

double clientSequentialWritesPerSecond(Database& database, int round)
{
    int next = 0;
    int acknowledged = 0;
    const auto start = Clock::now();
    // The call runs at once up to its first suspension, so the clock is started beforehand. The
    // task is held while the loop below drives it.
    auto chain = writeChain(database.reference(QStringLiteral("client/seq/%1").arg(round)), &next, SequentialWrites,
                            &acknowledged);
    runLoopUntil([&] { return acknowledged == SequentialWrites; });
    return SequentialWrites / secondsSince(start);
}

double clientPipelinedWritesPerSecond(Database& database, int round)
{
    // `Window` chains of awaited writes keep that many in flight, like the raw row.
    int next = 0;
    int acknowledged = 0;
    const auto start = Clock::now();
    std::vector<QCoro::Task<>> chains;
    for (int c = 0; c < Window; ++c)
        chains.push_back(writeChain(database.reference(QStringLiteral("client/pipe/%1").arg(round)), &next,
                                    PipelinedWrites, &acknowledged));
    runLoopUntil([&] { return acknowledged == PipelinedWrites; });
    return PipelinedWrites / secondsSince(start);
}

Latency clientSetToChildAdded(Database& writer, Database& listener, int round)
{
    // Both variables are captured by reference in the listener's callback, so they must outlive
    // the attachment.
    int reported = 0;
    Clock::time_point reportedAt;
    const QString path = QStringLiteral("client/latency/%1").arg(round);
    auto handle = listener.reference(path).onChildAdded([&](const QString&, const json&) {
        // The time is taken inside the callback, so the delay before runLoopUntil notices the
        // change stays out of the sample.
        reportedAt = Clock::now();
        ++reported;
    });
    // Attached once the (empty) location's copy is complete.
    auto settle = listener.reference(path).getValue();
    runLoopUntil([&] { return settle.isReady(); });

    std::vector<double> samples;
    const Reference base = writer.reference(path);
    for (int i = 0; i < LatencySamples; ++i) {
        const auto start = Clock::now();
        auto write = base.child(QStringLiteral("k%1").arg(100000 + i)).setValue(i);
        // The counter is cumulative: for i = 0 it must reach 1, for i = 999 it must reach 1000.
        runLoopUntil([&] { return reported == i + 1; });
        samples.push_back(std::chrono::duration<double>(reportedAt - start).count() * 1e6);
        // Waits for the write's own completion as well, so its remaining work does not run into
        // the next sample.
        runLoopUntil([&] { return write.isReady(); });
    }
    // Ends the callbacks before the locals they capture go out of scope.
    handle.detach();
    return summarize(std::move(samples));
}

std::unique_ptr<Database> connectedClient(const quorrel::test::TestServer& server)
{
    auto database = std::make_unique<Database>(QUrl(QString::fromStdString(server.url())));
    database->setIdToken(QString::fromStdString(server.operatorToken()));
    // The connection advances only while the event loop runs. If it times out, the exception
    // releases the client.
    runLoopUntil([&] { return database->isConnected(); });
    return database;
}

// The ratio reads differently by unit: 8000 against 10000 writes/s gives 0.80, a slower client,
// while 300 against 200 us gives 1.50, also a slower client.
void row(const char* what, double raw, double client, const char* unit)
{
    std::printf("%-44s raw %10.0f %-8s client %10.0f %-8s client/raw %.2f\n", what, raw, unit, client, unit,
                client / raw);
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before any client is created, because runLoopUntil processes events through it.
    QCoreApplication app(argc, argv);
    // Log text goes to stderr, leaving stdout to the results table.
    quorrel::log::setSink([](quorrel::log::Level level, std::string_view text) {
        if (level >= quorrel::log::Level::Warning)
            std::cerr << text << '\n';
    });
    try {
        // Declared before the connections and clients so that it is destroyed after them, also
        // when an exception unwinds the block.
        quorrel::test::TestServer server;
        RawDatabaseClient rawWriter(server.port());
        RawDatabaseClient rawListener(server.port());
        rawWriter.authenticate(server.operatorToken());
        rawListener.authenticate(server.operatorToken());
        auto writer = connectedClient(server);
        auto listener = connectedClient(server);

        // Three rounds, raw and client taking turns on fresh paths of the same server; each row
        // shows the median round, so warm-up and a noisy neighbour weigh less.
        std::vector<double> rawSequential, clientSequential, rawPipelined, clientPipelined;
        std::vector<double> rawMedian, clientMedian, rawP99, clientP99;
        for (int round = 0; round < Rounds; ++round) {
            rawSequential.push_back(rawSequentialWritesPerSecond(rawWriter, round));
            clientSequential.push_back(clientSequentialWritesPerSecond(*writer, round));
            rawPipelined.push_back(rawPipelinedWritesPerSecond(rawWriter, round));
            clientPipelined.push_back(clientPipelinedWritesPerSecond(*writer, round));
            const Latency raw = rawSetToChildAdded(rawWriter, rawListener, round);
            const Latency client = clientSetToChildAdded(*writer, *listener, round);
            rawMedian.push_back(raw.medianUs);
            rawP99.push_back(raw.p99Us);
            clientMedian.push_back(client.medianUs);
            clientP99.push_back(client.p99Us);
        }

        std::printf("quorrel-server in-process on loopback; raw protocol client vs the app's database client\n");
        row("acknowledged writes/s, one at a time", median(rawSequential), median(clientSequential), "writes/s");
        row("acknowledged writes/s, 256 in flight", median(rawPipelined), median(clientPipelined), "writes/s");
        row("set-to-child-added latency, median", median(rawMedian), median(clientMedian), "us");
        // This is the median of the three per-round p99 values, not a p99 over all 3000 samples
        // pooled.
        row("set-to-child-added latency, p99", median(rawP99), median(clientP99), "us");
    } catch (const std::exception& e) {
        std::cerr << "bench_tree_client: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
