#pragma once
// Runs the event loop until a task ends and gives its result. QCoro::waitFor needs results that can
// be default-constructed; the app's result types cannot.

#include <QCoroTask>
#include <QEventLoop>

#include <optional>

namespace quorrel::test {

template <typename T>
T resultOf(QCoro::Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<> {
        result.emplace(co_await std::move(task));
        loop.quit();
    };
    auto running = run();
    if (!result)
        loop.exec();
    return std::move(*result);
}

} // namespace quorrel::test
