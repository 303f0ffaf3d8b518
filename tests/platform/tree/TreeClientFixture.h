#pragma once
// A real quorrel-server on loopback and database clients signed in to it, plus bounded waits
// that run the event loop (no fixed sleeps).

#include "TestServer.h"
#include "platform/tree/Database.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorrel::tree::testing {

using namespace std::chrono_literals;

// Runs the event loop until `condition` holds; false after `timeout`.
inline bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s)
{
    QTimer tick; // wakes the loop so the condition is checked even when nothing else happens
    tick.start(5);
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The task's result, running the event loop until it is there; throws after `timeout`.
template <typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds timeout = 10s)
{
    auto result = std::make_shared<std::optional<T>>();
    [](QCoro::Task<T> pending, std::shared_ptr<std::optional<T>> into) -> QCoro::Task<> {
        into->emplace(co_await std::move(pending));
    }(std::move(task), result);
    if (!waitUntil([&] { return result->has_value(); }, timeout))
        throw std::runtime_error("timed out waiting for a task");
    return std::move(**result);
}

// For ASSERT_TRUE(succeeded(...)): a failure shows the server's status and message.
template <typename T>
::testing::AssertionResult succeeded(const TreeResult<T>& result)
{
    if (result.ok())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << result.error().text().toStdString();
}

// Collects child-added reports as "key=value" (compact JSON) in arrival order.
struct ChildRecorder {
    std::vector<std::string> reports;

    ChildAddedCallback callback()
    {
        return [this](const QString& key, const nlohmann::json& value) {
            reports.push_back(key.toStdString() + "=" + value.dump());
        };
    }
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout = 10s)
    {
        return waitUntil([&] { return reports.size() >= count; }, timeout);
    }
};

// Fast reconnects so tests never wait through the real back-off.
inline ConnectionOptions testOptions()
{
    ConnectionOptions options;
    options.initialBackoff = 20ms;
    options.maxBackoff = 200ms;
    return options;
}

class TreeClientTest : public ::testing::Test {
protected:
    // A new verified account and a Database signed in as it, connected.
    std::unique_ptr<Database> signedInClient(ConnectionOptions options = testOptions())
    {
        const test::TestAccount account =
            server.createVerifiedAccount("user" + std::to_string(++_accounts) + "@example.com", "secret-password-1");
        auto database = std::make_unique<Database>(QUrl(QString::fromStdString(server.url())), options);
        database->setIdToken(QString::fromStdString(account.idToken));
        EXPECT_TRUE(waitUntil([&] { return database->isConnected(); }));
        return database;
    }

    test::TestServer server{test::TestAccess::Permissive};

private:
    int _accounts = 0;
};

} // namespace quorrel::tree::testing
