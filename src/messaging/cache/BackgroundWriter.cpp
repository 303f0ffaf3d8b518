/*
 * Keeps a small state file up to date from a thread of its own. hand() leaves the text in the
 * single slot _pending and raises _handed; run() takes it out, writes it with the lock released
 * and copies the count into _written, which flush() waits for. _mutex guards these fields, and one
 * condition variable serves both directions. LoadOrSetAside is the reading side, called apart from
 * the writer.
 */
#include "messaging/cache/BackgroundWriter.h"

#include "messaging/cache/CacheFile.h"

#include "common/Log.h"

#include <fstream>
#include <iterator>

namespace quorrel::cache {

BackgroundWriter::BackgroundWriter(std::filesystem::path file, std::string what)
    : _file(std::move(file)), _what(std::move(what)), _thread([this] { run(); })
{
}

BackgroundWriter::~BackgroundWriter()
{
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    _thread.join();
}

void BackgroundWriter::hand(std::string text)
{
    {
        std::lock_guard lock(_mutex);
        _pending = std::move(text);
        ++_handed;
    }
    _changed.notify_all();
}

bool BackgroundWriter::flush()
{
    std::unique_lock lock(_mutex);
    const auto wanted = _handed;
    _changed.wait(lock, [&] { return _written >= wanted; });
    return _lastOk;
}

void BackgroundWriter::run()
{
    std::unique_lock lock(_mutex);
    for (;;) {
        _changed.wait(lock, [&] { return _pending || _stopping; });
        // Tests the text, not _stopping, so a text still waiting at destruction is written before
        // the thread ends.
        if (!_pending)
            return;
        std::string text = std::move(*_pending);
        _pending.reset();
        // Taken together with the text, under one lock. If three texts arrive during write 1,
        // _handed becomes 4; the next round writes just the fourth and sets _written to 4, which
        // releases a flush() waiting for 2, 3 or 4.
        const auto handed = _handed;
        lock.unlock();
        const std::string error = WriteFileAtomically(_file, text);
        if (!error.empty())
            quorrel::log::error(_what + " not saved to " + _file.string() + ": " + error);
        lock.lock();
        _lastOk = error.empty();
        _written = handed;
        _changed.notify_all();
    }
}

bool LoadOrSetAside(const std::filesystem::path& file, const std::string& what,
                    const std::function<bool(const std::string& text)>& parse)
{
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return true;
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.bad() && parse(text))
        return true;
    const auto aside = MoveAside(file);
    quorrel::log::error(what + " file " + file.string() + " unreadable; "
                        + (aside.empty() ? std::string("it could not be moved aside, kept in memory only")
                                         : "moved to " + aside.string() + ", starting empty"));
    return !aside.empty();
}

} // namespace quorrel::cache
