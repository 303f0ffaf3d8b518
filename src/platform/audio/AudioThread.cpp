/*
 * Runs functions on a thread of its own by invoking them through a QObject that lives there, so
 * queued functions run one after another in the order given.
 */
#include "platform/audio/AudioThread.h"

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
    // Waiting for a call queued to the current thread would deadlock, so the work runs directly.
    if (isCurrent())
        work();
    else
        QMetaObject::invokeMethod(_context, std::move(work), Qt::BlockingQueuedConnection);
}

} // namespace quorrel::audio
