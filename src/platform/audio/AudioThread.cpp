#include "platform/audio/AudioThread.h"

#include <condition_variable>
#include <mutex>

namespace quorrel::audio {

AudioThread::AudioThread() : _context(new QObject)
{
    _thread.setObjectName(QStringLiteral("audio"));
    _context->moveToThread(&_thread);
    _thread.start(QThread::HighPriority);
}

AudioThread::~AudioThread()
{
    runAndWait([this] { delete _context; });
    _thread.quit();
    _thread.wait();
}

void AudioThread::run(std::function<void()> work)
{
    QMetaObject::invokeMethod(_context, std::move(work), Qt::QueuedConnection);
}

void AudioThread::runAndWait(std::function<void()> work)
{
    if (isCurrent()) {
        work();
        return;
    }
    // Waits on a lock of its own, not on Qt's blocking connection: everything the work did is then
    // ordered before the return, also for ThreadSanitizer, which does not see inside Qt's locks.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    run([&] {
        work();
        const std::lock_guard lock(mutex);
        done = true;
        finished.notify_one();
    });
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return done; });
}

} // namespace quorrel::audio
