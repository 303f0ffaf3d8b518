// Writes a caller fires without waiting land in issue order, as another client sees them.

#include "TreeClientFixture.h"

#include <string>
#include <vector>

using nlohmann::json;
using namespace quorrel::tree;
using namespace quorrel::tree::testing;

TEST_F(TreeClientTest, UnawaitedWritesLandInIssueOrder)
{
    auto writer = signedInClient();
    auto reader = signedInClient();

    // One log of both locations: the server pushes to a socket in the order it applied writes.
    std::vector<std::string> seen;
    const auto record = [&](const char* where) {
        return [&seen, where](const QString& key, const json&) { seen.push_back(where + key.toStdString()); };
    };
    reader->reference("chats").onChildAdded(record("chat:"));
    reader->reference("groups").onChildAdded(record("group:"));
    ASSERT_TRUE(succeeded(await(reader->reference("groups").getValue()))); // both listens are in place

    // As the draw does: each chat, then the group naming it, nobody waiting; then a burst of
    // overwrites of one value.
    constexpr int kGroups = 20;
    std::vector<std::string> expected;
    std::vector<QCoro::Task<TreeResult<void>>> writes;
    for (int i = 0; i < kGroups; ++i) {
        const std::string chat = "c" + std::to_string(i);
        const std::string group = "g" + std::to_string(i);
        writes.push_back(writer->reference(QString::fromStdString("chats/" + chat)).setValue({{"IdChat", chat}}));
        writes.push_back(writer->reference(QString::fromStdString("groups/" + group))
                             .setValue({{"IdGroup", group}, {"IdChat", chat}}));
        expected.push_back("chat:" + chat);
        expected.push_back("group:" + group);
    }
    for (int i = 0; i <= 50; ++i)
        writes.push_back(writer->reference("counters/last").setValue(i));

    ASSERT_TRUE(waitUntil([&] { return seen.size() == expected.size(); }));
    EXPECT_EQ(seen, expected);
    for (auto& write : writes)
        EXPECT_TRUE(succeeded(await(std::move(write))));
    EXPECT_EQ(await(reader->reference("counters/last").getValue()).value(), json(50));
}
