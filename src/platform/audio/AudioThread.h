#pragma once
// The thread that audio devices and voice processing run on, so the main loop never waits for a
// sound server or an effect chain.
//
// `run(f)` queues `f` to the thread and returns at once; `runAndWait(f)` returns once it has run
// (for tear-down only). Objects that must live on the thread are made, used and deleted inside
// such functions. The destructor runs what is queued, then stops the thread.
// Thread-safe.

#include <QObject>
#include <QThread>

#include <functional>

namespace quorrel::audio {

class AudioThread {
public:
    AudioThread();
    ~AudioThread();
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    void run(std::function<void()> work);
    void runAndWait(std::function<void()> work);
    // A QObject living on the thread, for timers and connections made there.
    [[nodiscard]] QObject* context() { return _context; }
    [[nodiscard]] bool isCurrent() const { return QThread::currentThread() == &_thread; }

private:
    QThread _thread;
    QObject* _context;
};

} // namespace quorrel::audio
