// The sign-in service under a flood of sign-ups: the latency of accounts:lookup (no hash) and of
// a token refresh while 40 sign-ups (an Argon2id hash each) arrive at once, each beside the same
// call on the idle server measured in the same run; and how the sign-ups were answered.
//
// usage: bench_sign_in [--server PATH] [--dir DIR]
// The server runs as a child process with its default settings (two hashing threads).
#include "BenchHttp.h"
#include "ChildProcess.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nlohmann::json;
using quorrel::bench::accounts;
using quorrel::bench::post;
using Reply = quorrel::bench::HttpReply;

namespace {

// Each sign-up of a flood gets its own thread and its own connection in main.
constexpr int FloodSize = 40;
// This counts samples per call, so the idle part makes 50 lookups and 50 refreshes.
constexpr int IdleSamples = 50;
// The 81 are one sign-up for the measuring account plus 2 x 40 for the floods. Even rounds time
// the lookup and odd ones the refresh, so both calls are covered only with at least two rounds.
constexpr int Rounds = 2; // 81 sign-ups in all: below the default of 100 per address and hour

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's samples alone. An even count gives the upper of the
// two middle values: 50 samples give index 25, the 26th smallest. A single sample is its own
// median.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    fs::path program = QUORREL_SERVER_PROGRAM;
    // The process id keeps the folders of simultaneous runs apart.
    fs::path dir = fs::temp_directory_path() / ("quorrel-bench-sign-in-" + std::to_string(::getpid()));
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--server")
            program = argv[i + 1];
        else if (option == "--dir")
            dir = argv[i + 1];
        else {
            std::cerr << "usage: bench_sign_in [--server PATH] [--dir DIR]\n";
            return 2;
        }
    }
    fs::create_directories(dir);
    int exitCode = 0;
    try {
        // Port 0 lets the system pick a free port, which port() then reports. The object lives
        // inside the try block, so it is destroyed before the folder is removed below, after a
        // good run and after an exception alike.
        quorrel::bench::ChildProcess server(
            {program.string(), "--listen", "127.0.0.1:0", "--data", (dir / "data").string()}, std::chrono::seconds(30));
        const std::uint16_t port = server.port();
        // This account's tokens serve both measured calls, so the run cannot go on without it.
        const Reply ana = accounts(port, "signUp", {{"email", "ana@example.com"}, {"password", "secreto1"}});
        if (ana.status != 200)
            throw std::runtime_error("sign-up failed: " + ana.body.dump());
        const std::string idToken = ana.body["idToken"];
        const std::string refreshForm =
            "grant_type=refresh_token&refresh_token=" + ana.body["refreshToken"].get<std::string>();
        auto lookup = [&] { return accounts(port, "lookup", {{"idToken", idToken}}).status; };
        auto refresh = [&] {
            return post(port, "/securetoken.googleapis.com/v1/token?key=bench", refreshForm,
                        "application/x-www-form-urlencoded")
                .status;
        };

        std::map<std::string, std::vector<double>> idle;
        for (int i = 0; i < IdleSamples; ++i) {
            // The two calls alternate within each pass, so a slow drift of the machine touches
            // both sets of samples alike.
            for (auto& [name, call] :
                 std::vector<std::pair<std::string, std::function<int()>>>{{"lookup", lookup}, {"refresh", refresh}}) {
                const auto start = Clock::now();
                if (call() != 200)
                    throw std::runtime_error(name + " failed on the idle server");
                idle[name].push_back(millisecondsSince(start));
            }
        }

        std::map<std::string, std::vector<double>> flooded;
        std::map<std::string, int> outcomes;
        double floodMs = 0;
        int account = 0;
        for (int round = 0; round < Rounds; ++round) {
            std::mutex mutex;
            std::atomic<int> answered{0};
            std::vector<std::thread> flood;
            const auto floodStart = Clock::now();
            for (int i = 0; i < FloodSize; ++i) {
                // The counter runs on across rounds, p0 to p39 and then p40 to p79, so no flood
                // repeats an address.
                const std::string email = "p" + std::to_string(account++) + "@example.com";
                // The address is copied because the loop's string is gone after the iteration.
                // Everything else is captured by reference and outlives the threads through the
                // join below.
                flood.emplace_back([&, email] {
                    const Reply reply = accounts(port, "signUp", {{"email", email}, {"password", "secreto1"}});
                    // Refusals are grouped by the first 27 characters of their message, so longer
                    // texts that agree that far share one count.
                    const std::string outcome =
                        reply.status == 200 ? "ok" : reply.body["error"].value("message", "?").substr(0, 27);
                    // The lock guards the map of outcomes; the atomic counter is read by the main
                    // thread without it.
                    std::lock_guard lock(mutex);
                    ++outcomes[outcome];
                    ++answered;
                });
            }
            // Give the flood a moment to reach the server, as it would in the wild.
            while (answered.load() == 0 && millisecondsSince(floodStart) < 50)
                std::this_thread::yield();
            // One call per flood: a second one would find the flood over when the first waited.
            const std::string name = round % 2 == 0 ? "lookup" : "refresh";
            // With two rounds each call gets a single sample under load, so its median below is
            // that sample.
            const auto start = Clock::now();
            if ((name == "lookup" ? lookup() : refresh()) != 200)
                throw std::runtime_error(name + " failed during the flood");
            flooded[name].push_back(millisecondsSince(start));
            for (auto& thread : flood)
                thread.join();
            // Taken after the joins, so it spans the flood from its first thread to its last
            // answer.
            floodMs += millisecondsSince(floodStart);
        }

        std::printf("sign-in service with %d simultaneous sign-ups (%d rounds)\n", FloodSize, Rounds);
        for (const auto& [name, samples] : flooded) {
            const double base = median(idle[name]);
            // The floor of 0.001 ms keeps the division defined when the idle median is 0. An idle
            // 0.50 ms and a flooded 20 ms print as 40x.
            std::printf("  %-8s idle median %.2f ms; during the flood %.2f ms (%.0fx idle)\n", name.c_str(), base,
                        median(samples), median(samples) / std::max(base, 0.001));
        }
        std::printf("  a flood takes %.0f ms to answer; sign-ups answered:", floodMs / Rounds);
        for (const auto& [outcome, count] : outcomes)
            std::printf(" %s %d", outcome.c_str(), count);
        std::printf("\n");
    } catch (const std::exception& error) {
        std::cerr << "bench_sign_in: " << error.what() << "\n";
        exitCode = 1;
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return exitCode;
}
