// What one addition to the message cache costs with 100, 1,000 and 10,000 messages cached: every
// addition rewrites the whole file durably. The baseline is the same durable write of a file holding
// one message, measured in the same run.
#include "common/Log.h"
#include "messaging/cache/CacheFile.h"
#include "messaging/cache/CacheMessages.h"
#include "messaging/cipher/EncryptionUtil.h"
#include "records/JsonForm.h"

#include <benchmark/benchmark.h>

#include <fstream>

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

void BM_CacheAddition(benchmark::State& state)
{
    auto cached = static_cast<int>(state.range(0));
    fs::path folder = freshFolder("cache-" + std::to_string(cached));
    prefill(folder, cached);
    quorrel::log::Capture quiet; // the cache logs every saved text
    CacheMessages cache(folder);
    int next = cached;
    for (auto _ : state)
        cache.AddMessage(sampleMessage(next++));
    state.counters["file_bytes"] = double(fs::file_size(folder / "messages.json"));
    fs::remove_all(folder);
}
// A fixed, small number of additions, so the cache grows by at most 20 while measured.
BENCHMARK(BM_CacheAddition)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_BaselineDurableWriteOfOneMessage(benchmark::State& state)
{
    fs::path folder = freshFolder("baseline");
    MessagesList one;
    one.messagesList.push_back(sampleMessage(0));
    std::string text = quorrel::records::ToJson(one);
    for (auto _ : state)
        benchmark::DoNotOptimize(quorrel::cache::WriteFileAtomically(folder / "messages.json", text));
    fs::remove_all(folder);
}
BENCHMARK(BM_BaselineDurableWriteOfOneMessage)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
