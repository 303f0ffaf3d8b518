/*
 * Gives each test its own engine, opened in SetUp, and lets the test drive it as if it were
 * synchronous. The write helpers block on a future that the engine's completion callback fulfils,
 * so the next statement sees the write done. The engine's clock reads nowMs, so a test moves time
 * by assigning that member.
 */
#pragma once
// A real engine on a database file in a temporary folder, with helpers that wait for a write's
// completion and sinks that record what listeners receive.

#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "server/tree/Engine.h"

namespace quorrel::server::tree::testing {

// Collects the events of one listener; sinks run under the engine's lock, so it only appends.
class EventLog {
public:
    // The sink keeps a bare pointer to this log, so the log must still exist whenever an event is
    // delivered.
    ListenerSink sink()
    {
        return [this](const ListenerEvent& event) {
            std::lock_guard lock(_mutex);
            _events.push_back(event);
        };
    }
    [[nodiscard]] std::vector<ListenerEvent> take()
    {
        std::lock_guard lock(_mutex);
        // Taking empties the log, so each call returns just the events since the one before.
        return std::exchange(_events, {});
    }
    void clear() { (void)take(); }

private:
    std::mutex _mutex;
    std::vector<ListenerEvent> _events;
};

class EngineFixture : public ::testing::Test {
protected:
    static Identity alice() { return Identity::user("alice", {{"email", "alice@example.com"}}); }

    // (Re)opens the engine on the fixture's database file; `options.databaseFile` is filled in.
    void open(EngineOptions options = {})
    {
        // The old engine goes first, so that two engines never hold the same database file at
        // once.
        engine.reset();
        options.databaseFile = databaseFile();
        if (!options.clock)
            options.clock = [this] { return nowMs; };
        auto opened = Engine::open(std::move(options));
        // A failed assertion returns from this function only and leaves engine null.
        ASSERT_TRUE(opened.status.ok()) << opened.status.message;
        engine = std::move(opened.engine);
    }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        open();
    }

    [[nodiscard]] std::string databaseFile() const { return folder.filePath("tree.db").toStdString(); }

    WriteResult set(std::string_view path, nlohmann::json value, std::optional<std::string> hash = std::nullopt,
                    const Identity& who = alice(), ConnectionId connection = 1)
    {
        // The callback refers to this local promise, so the function must not return before
        // result.get() has delivered.
        std::promise<WriteResult> done;
        auto result = done.get_future();
        engine->set(connection, who, path, std::move(value), std::move(hash),
                    [&done](WriteResult r) { done.set_value(std::move(r)); });
        return result.get();
    }

    WriteResult merge(std::string_view path, nlohmann::json children, const Identity& who = alice(),
                      ConnectionId connection = 1)
    {
        std::promise<WriteResult> done;
        auto result = done.get_future();
        engine->merge(connection, who, path, std::move(children),
                      [&done](WriteResult r) { done.set_value(std::move(r)); });
        return result.get();
    }

    nlohmann::json get(std::string_view path, const std::optional<Query>& query = std::nullopt)
    {
        ReadResult read = engine->get(Identity::operatorAccess(), path, query);
        EXPECT_TRUE(read.status.ok()) << read.status.message;
        return read.value;
    }

    static Query wireQuery(const char* text)
    {
        std::string error;
        auto query = Query::fromWire(nlohmann::json::parse(text), &error);
        EXPECT_TRUE(query) << text << ": " << error;
        // After a parse failure the test is marked failed and goes on with a default query instead
        // of reading an empty optional.
        return query.value_or(Query{});
    }

    // Members are destroyed in reverse order: the engine goes before the clock value it reads and
    // before the folder holding its file.
    QTemporaryDir folder;
    std::int64_t nowMs = 1'797'972'967'424;
    std::unique_ptr<Engine> engine;
};

} // namespace quorrel::server::tree::testing
