// What a received message costs the GUI thread in the message cache, with 100, 1,000 and 10,000
// messages cached.
//
// - BM_FormerAddition: the addition as it was, every save on the caller's thread (the whole list
//   turned into JSON, logged, and written durably before AddMessage returned).
// - BM_CacheAddition: AddMessage now, which hands the save to the cache's writer thread; this is
//   the GUI thread's cost per message.
// - BM_CacheAdditionUntilWritten: AddMessage followed by Flush(), the time until that message is
//   durably in the file (not spent on the GUI thread).
// The baseline is the same durable write of a file holding one message, measured in the same run;
// the program ends with each figure as a ratio of it.
//
// Then the resident memory that 50 cached voice messages of 1 MiB each cost: the peak growth while
// they are added and written, and while a cache file holding them is read, each as a ratio of the
// payload (the messages' JSON forms), for the cache now and for the former way (the writer kept a
// second full JSON copy and made a third for each write).
#include "cipher/EncryptionUtil.h"
#include "common/Log.h"
#include "messaging/cache/CacheFile.h"
#include "messaging/cache/CacheMessages.h"
#include "records/JsonForm.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

Message sampleMessage(int number)
{
    static const std::string content = EncryptionUtil::Encrypt("¿Qué le regalo? Tengo 20 € de presupuesto");
    Message message;
    message.id = "-Nq" + std::to_string(1000000 + number);
    message.content = content;
    message.senderid = "uPq7x9sLmN3bVc2dQ0aZ1";
    message.senderDisplayName = "QUORREL";
    message.dateTime = "24/12/2026 20:15:00";
    message.idChat = "-NqChat00000000001";
    message.type = "text";
    return message;
}

fs::path freshFolder(const std::string& name)
{
    fs::path folder = fs::temp_directory_path() / ("quorrel-bench-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Writes a cache file of `count` messages directly, so setting up 10,000 does not take 10,000 saves.
void prefill(const fs::path& folder, int count)
{
    MessagesList list;
    for (int i = 0; i < count; ++i)
        list.messagesList.push_back(sampleMessage(i));
    std::ofstream(folder / "messages.json", std::ios::binary) << quorrel::records::ToJson(list);
}

// The addition as the cache made it before its writer thread, step for step.
void BM_FormerAddition(benchmark::State& state)
{
    const auto cached = static_cast<int>(state.range(0));
    const fs::path folder = freshFolder("former-" + std::to_string(cached));
    std::unordered_map<std::string, std::shared_ptr<const Message>> map;
    std::vector<std::shared_ptr<const Message>> list;
    for (int i = 0; i < cached; ++i) {
        list.push_back(std::make_shared<const Message>(sampleMessage(i)));
        map.emplace(list.back()->id, list.back());
    }
    int next = cached;
    for (auto _ : state) {
        auto shared = std::make_shared<const Message>(sampleMessage(next++));
        map.emplace(shared->id, shared);
        list.push_back(std::move(shared));
        const std::string json = quorrel::records::MessagesListToJson(list);
        quorrel::log::debug(json);
        benchmark::DoNotOptimize(quorrel::cache::WriteFileAtomically(folder / "messages.json", json));
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_FormerAddition)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_CacheAddition(benchmark::State& state)
{
    const auto cached = static_cast<int>(state.range(0));
    const fs::path folder = freshFolder("cache-" + std::to_string(cached));
    prefill(folder, cached);
    {
        CacheMessages cache(folder);
        int next = cached;
        for (auto _ : state)
            cache.AddMessage(sampleMessage(next++));
        cache.Flush(); // after the timed loop: not counted
    }
    fs::remove_all(folder);
}
// Back to back, as a chat's backlog arrives; the cache grows by at most 200 while measured.
BENCHMARK(BM_CacheAddition)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_CacheAdditionUntilWritten(benchmark::State& state)
{
    const auto cached = static_cast<int>(state.range(0));
    const fs::path folder = freshFolder("written-" + std::to_string(cached));
    prefill(folder, cached);
    {
        CacheMessages cache(folder);
        int next = cached;
        for (auto _ : state) {
            cache.AddMessage(sampleMessage(next++));
            benchmark::DoNotOptimize(cache.Flush());
        }
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_CacheAdditionUntilWritten)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_BaselineDurableWriteOfOneMessage(benchmark::State& state)
{
    const fs::path folder = freshFolder("baseline");
    MessagesList one;
    one.messagesList.push_back(sampleMessage(0));
    const std::string text = quorrel::records::ToJson(one);
    for (auto _ : state)
        benchmark::DoNotOptimize(quorrel::cache::WriteFileAtomically(folder / "messages.json", text));
    fs::remove_all(folder);
}
BENCHMARK(BM_BaselineDurableWriteOfOneMessage)->Iterations(20)->Unit(benchmark::kMillisecond);

constexpr int kVoiceMessages = 50;
constexpr std::size_t kVoiceBytes = 1 << 20;

Message voiceMessage(int number)
{
    Message message = sampleMessage(number);
    message.type = "audio";
    // Its own bytes for each message, as recordings are.
    message.content.assign(kVoiceBytes, static_cast<char>('A' + number % 26));
    return message;
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
double statusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field + ":"))
            return std::stod(line.substr(field.size() + 1)) * 1024.0;
    return 0;
}

// Returns freed memory to the system and starts the peak afresh; false when the peak cannot be reset.
bool resetPeak()
{
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// The peak resident growth while `work` runs, in bytes.
template <typename Work>
double peakGrowth(Work work)
{
    resetPeak();
    const double before = statusBytes("VmRSS");
    work();
    return statusBytes("VmHWM") - before;
}

void reportResidentGrowth()
{
    if (!resetPeak()) {
        std::printf("\nResident memory: /proc/self/clear_refs is not writable here; no figures.\n");
        return;
    }
    double payload = 0;
    for (int i = 0; i < kVoiceMessages; ++i)
        payload += static_cast<double>(quorrel::records::ToJson(voiceMessage(i)).size());

    const fs::path now = freshFolder("resident-now");
    const double adding = peakGrowth([&] {
        CacheMessages cache(now);
        for (int i = 0; i < kVoiceMessages; ++i)
            cache.AddMessage(voiceMessage(i));
        cache.Flush();
    });
    const double loading = peakGrowth([&] { benchmark::DoNotOptimize(CacheMessages(now).Messages().size()); });

    const fs::path former = freshFolder("resident-former");
    const double formerAdding = peakGrowth([&] {
        std::vector<std::shared_ptr<const Message>> list;
        std::string body;
        for (int i = 0; i < kVoiceMessages; ++i) {
            list.push_back(std::make_shared<const Message>(voiceMessage(i)));
            if (!body.empty())
                body += ',';
            body += quorrel::records::ToJson(*list.back());
        }
        const std::string json = "{\"messagesList\":[" + body + "]}";
        benchmark::DoNotOptimize(quorrel::cache::WriteFileAtomically(former / "messages.json", json));
    });
    const double formerLoading = peakGrowth([&] {
        const auto read = quorrel::cache::ReadCacheFile(former / "messages.json");
        std::ifstream in(former / "messages.json", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf(); // the former load held the file's text beside what it parsed
        benchmark::DoNotOptimize(text.str().size() + read.list.messagesList.size());
    });
    fs::remove_all(now);
    fs::remove_all(former);

    std::printf("\nPeak resident growth for %d cached voice messages, as a ratio of their payload (%.1f MiB):\n",
                kVoiceMessages, payload / (1 << 20));
    std::printf("  %-55s %12.3g\n", "adding and writing them, the cache now", adding / payload);
    std::printf("  %-55s %12.3g\n", "adding and writing them, the former way", formerAdding / payload);
    std::printf("  %-55s %12.3g\n", "reading their file, the cache now", loading / payload);
    std::printf("  %-55s %12.3g\n", "reading their file, the former way", formerLoading / payload);
}

// The console report, then every figure as a ratio of the baseline.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.iterations > 0) // seconds per iteration, whatever unit the console shows
                _times[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto baseline = _times.find("BM_BaselineDurableWriteOfOneMessage/iterations:20");
        if (baseline == _times.end() || baseline->second <= 0)
            return;
        std::printf("\nPer message, as a ratio of one durable write of a one-message file (%.3f ms):\n",
                    baseline->second * 1e3);
        for (const auto& [name, time] : _times)
            std::printf("  %-55s %12.3g\n", name.c_str(), time / baseline->second);
    }

private:
    std::map<std::string, double> _times;
};

} // namespace

int main(int argc, char** argv)
{
    // As a normal run logs: the debug lines are not written (nor, for the cache, built).
    quorrel::log::setMinimumLevel(quorrel::log::Level::Info);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reportResidentGrowth();
    return 0;
}
