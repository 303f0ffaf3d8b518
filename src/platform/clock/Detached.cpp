/*
 * Runs a coroutine that nobody awaits and reports how it ended. A wrapper coroutine awaits the
 * routine and turns an exception into text; that text is logged, and then the optional failure
 * action runs on the application's thread.
 */
#include "platform/clock/Detached.h"

#include "common/Log.h"
#include "platform/clock/Lifetime.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>
#include <string>
#include <utility>

namespace quorrel::clock {

namespace {

// Catches everything, because the action may run straight from the event loop, where no caller
// could handle an exception.
void runFailureAction(const QString& what, const std::function<void()>& onFailure)
{
    try {
        onFailure();
    } catch (const std::exception& e) {
        quorrel::log::error(what.toStdString() + ": failure action: " + e.what());
    } catch (...) {
        quorrel::log::error(what.toStdString() + ": failure action: unknown exception");
    }
}

void fail(const QString& what, const std::string& text, std::function<void()> onFailure)
{
    quorrel::log::error(what.toStdString() + ": " + text);
    if (!onFailure)
        return;
    auto* app = QCoreApplication::instance();
    // With no application there is no loop to queue to, so the action runs at once on the current
    // thread.
    if (!app || QThread::currentThread() == app->thread()) {
        runFailureAction(what, onFailure);
        return;
    }
    QMetaObject::invokeMethod(
        app, [what, onFailure = std::move(onFailure)] { runFailureAction(what, onFailure); }, Qt::QueuedConnection);
}

// Awaits the routine so its exception reaches a handler; the wrapper itself never throws.
QCoro::Task<> watch(QCoro::Task<> routine, QString what, std::function<void()> onFailure)
{
    // Holds a copy of the message, since the exception object is gone once its handler ends and
    // fail() runs after that.
    std::string text;
    try {
        co_await std::move(routine);
        co_return;
    } catch (const OwnerGone&) {
        // Must come before the std::exception handler: OwnerGone derives from it and would
        // otherwise be logged as a failure.
        co_return;
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        text = "unknown exception";
    }
    fail(what, text, std::move(onFailure));
}

} // namespace

void startDetached(QCoro::Task<> routine, QString what, std::function<void()> onFailure)
{
    // The wrapper's own task is dropped on purpose: it catches everything, so nothing is lost.
    watch(std::move(routine), std::move(what), std::move(onFailure));
}

} // namespace quorrel::clock
