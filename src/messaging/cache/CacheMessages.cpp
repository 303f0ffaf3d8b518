#include "messaging/cache/CacheMessages.h"

#include "common/Log.h"
#include "messaging/cache/CacheFile.h"
#include "records/JsonForm.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

using quorrel::cache::CacheFileRead;

// Writes the file off the caller's thread. The caller hands over each added record; the thread
// keeps the file's text body (the messages' JSON forms joined in order), appends what was handed
// over since its last write, and writes the whole file again.
class CacheMessages::Writer {
public:
    Writer(std::filesystem::path file, std::vector<std::shared_ptr<const Message>> written)
        // The messages already in the file need no write of their own; the next one holds them too.
        : _file(std::move(file)), _pending(std::move(written)), _carried(_pending.size()), _thread([this] { run(); })
    {
    }

    ~Writer()
    {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_one();
        _thread.join();
    }

    void add(std::shared_ptr<const Message> message)
    {
        {
            std::lock_guard lock(_mutex);
            _pending.push_back(std::move(message));
            ++_handedOver;
        }
        _wake.notify_one();
    }

    bool flush()
    {
        std::unique_lock lock(_mutex);
        _idle.wait(lock, [this] { return !_writing && _pending.size() == _carried && _savedUpTo == _handedOver; });
        return _lastSaveOk;
    }

private:
    void run()
    {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _stopping || _pending.size() > _carried; });
            const bool more = _pending.size() > _carried;
            // A failed last write leaves the file behind the memory: the final write tries again.
            if (!more && !(_stopping && !_lastSaveOk && _savedUpTo > 0))
                break;
            std::vector<std::shared_ptr<const Message>> batch = std::move(_pending);
            _pending.clear();
            _carried = 0;
            const std::uint64_t upTo = _handedOver;
            _writing = true;
            lock.unlock();
            const bool ok = write(batch);
            lock.lock();
            _writing = false;
            _lastSaveOk = ok;
            _savedUpTo = upTo;
            _idle.notify_all();
            if (_stopping && !ok)
                break; // tried once more at the end; the messages stay where they were
        }
        _idle.notify_all();
    }

    bool write(const std::vector<std::shared_ptr<const Message>>& batch)
    {
        for (const auto& message : batch) {
            if (!_body.empty())
                _body += ',';
            _body += quorrel::records::ToJson(*message);
        }
        const std::string json = "{\"messagesList\":[" + _body + "]}";
        if (quorrel::log::enabled(quorrel::log::Level::Debug))
            quorrel::log::debug(json);
        std::error_code ignored;
        std::filesystem::create_directories(_file.parent_path(), ignored);
        const std::string failure = quorrel::cache::WriteFileAtomically(_file, json);
        if (!failure.empty()) {
            quorrel::log::error("CACHE SAVE FAILED: " + failure + "; the messages stay in memory");
            return false;
        }
        return true;
    }

    const std::filesystem::path _file;
    std::string _body; // the writer thread's own

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    // Records handed over and not yet in _body; the first `_carried` of them were loaded from the
    // file at start and need no write of their own.
    std::vector<std::shared_ptr<const Message>> _pending;
    std::size_t _carried = 0;
    std::uint64_t _handedOver = 0; // additions handed over so far
    std::uint64_t _savedUpTo = 0;  // additions the last finished write held
    bool _writing = false;
    bool _lastSaveOk = true;
    bool _stopping = false;

    std::thread _thread; // last: starts once everything above is in place
};

CacheMessages::CacheMessages(const std::filesystem::path& dataFolder)
    : _ANDROID_PATH(dataFolder / quorrel::cache::CacheFileName)
{
    FillCacheFromJson();
}

CacheMessages::~CacheMessages() = default;

std::shared_ptr<const Message> CacheMessages::GetMessage(const std::string& idMessage) const
{
    auto found = _cacheMessages.find(idMessage);
    return found == _cacheMessages.end() ? nullptr : found->second;
}

bool CacheMessages::HasMessage(const std::string& idMessage) const { return _cacheMessages.contains(idMessage); }

void CacheMessages::AddMessage(const Message& message)
{
    if (HasMessage(message.id)) {
        quorrel::log::debug("ADD MESSAGE:" + message.id + " is already in cache");
        return;
    }
    auto shared = std::make_shared<const Message>(message);
    _cacheMessages.emplace(message.id, shared);
    _listMessages.push_back(shared);
    SaveCacheToJson(std::move(shared));
}

bool CacheMessages::Flush()
{
    if (!_persist)
        return false;
    return _writer ? _writer->flush() : true;
}

void CacheMessages::FillCacheFromJson()
{
    CacheFileRead read = quorrel::cache::ReadCacheFile(_ANDROID_PATH);
    switch (read.status) {
    case CacheFileRead::Status::Missing: quorrel::log::debug("JSON MESSAGES NULL"); return;
    case CacheFileRead::Status::Unreadable: {
        // Never overwrite what we could not read: move it aside, or stop saving if even that fails.
        auto aside = quorrel::cache::MoveAside(_ANDROID_PATH);
        if (aside.empty()) {
            _persist = false;
            quorrel::log::error("CACHE FILE UNREADABLE (" + read.error + "): " + _ANDROID_PATH.string()
                                + " could not be moved aside; the cache is kept in memory only");
        } else {
            quorrel::log::error("CACHE FILE UNREADABLE (" + read.error + "): moved to " + aside.string()
                                + "; starting with an empty cache");
        }
        return;
    }
    case CacheFileRead::Status::Loaded: break;
    }
    quorrel::log::debug(read.text);
    for (auto& message : read.list.messagesList) {
        if (HasMessage(message.id))
            continue; // keep ids unique; the first copy wins
        auto shared = std::make_shared<const Message>(std::move(message));
        _cacheMessages.emplace(shared->id, shared);
        _listMessages.push_back(std::move(shared));
    }
}

void CacheMessages::SaveCacheToJson(std::shared_ptr<const Message> added)
{
    if (!_persist)
        return;
    if (!_writer) {
        // Started at the first addition with what the file already holds, the new record excluded.
        std::vector<std::shared_ptr<const Message>> loaded(_listMessages.begin(), _listMessages.end() - 1);
        _writer = std::make_unique<Writer>(_ANDROID_PATH, std::move(loaded));
    }
    _writer->add(std::move(added));
}
