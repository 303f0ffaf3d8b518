#include "messaging/cache/CacheMessages.h"

#include "common/Log.h"
#include "messaging/cache/CacheFile.h"
#include "records/JsonForm.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

using quorrel::cache::CacheFileRead;

// The cache's own thread: it reads the file first, then writes it whenever records are handed
// over. Each write streams every record's JSON form in order into the file, so no text of the
// whole file is ever held in memory beside the records themselves.
class CacheMessages::Worker {
public:
    // What the load found, taken once by the owner's thread.
    struct Loaded {
        std::vector<Message> messages;
        bool persist = true; // false when an unreadable file could not be moved aside
    };

    explicit Worker(std::filesystem::path file) : _file(std::move(file)), _thread([this] { run(); }) {}

    ~Worker()
    {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_one();
        _thread.join();
    }

    void whenLoaded(std::function<void()> ready)
    {
        std::unique_lock lock(_mutex);
        if (!_loadDone) {
            _onLoaded = std::move(ready);
            return;
        }
        lock.unlock();
        ready();
    }

    [[nodiscard]] bool loaded() const
    {
        std::lock_guard lock(_mutex);
        return _loadDone;
    }

    // Waits for the load; the records it found, the first time only.
    std::optional<Loaded> takeLoaded()
    {
        std::unique_lock lock(_mutex);
        _idle.wait(lock, [this] { return _loadDone; });
        return std::exchange(_loaded, std::nullopt);
    }

    // The records the file already holds: written again with the next addition.
    void carry(std::vector<std::shared_ptr<const Message>> records)
    {
        std::lock_guard lock(_mutex);
        _records = std::move(records);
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
        _idle.wait(lock, [this] { return _loadDone && !_writing && _pending.empty() && _savedUpTo == _handedOver; });
        return _lastSaveOk;
    }

private:
    void run()
    {
        Loaded found = load();
        std::function<void()> onLoaded;
        std::unique_lock lock(_mutex);
        _loaded = std::move(found);
        _loadDone = true;
        onLoaded = std::move(_onLoaded);
        _idle.notify_all();
        if (onLoaded) {
            lock.unlock();
            onLoaded();
            lock.lock();
        }
        for (;;) {
            _wake.wait(lock, [this] { return _stopping || !_pending.empty(); });
            const bool more = !_pending.empty();
            // A failed last write leaves the file behind the memory: the final write tries again.
            if (!more && !(_stopping && !_lastSaveOk && _savedUpTo > 0))
                break;
            for (auto& record : _pending)
                _records.push_back(std::move(record));
            _pending.clear();
            const std::uint64_t upTo = _handedOver;
            _writing = true;
            lock.unlock();
            const bool ok = write();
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

    Loaded load()
    {
        CacheFileRead read;
        try {
            read = quorrel::cache::ReadCacheFile(_file);
        } catch (const std::exception& error) { // memory ran out: nothing escapes this thread
            read.status = CacheFileRead::Status::Unreadable;
            read.error = error.what();
        }
        Loaded found;
        switch (read.status) {
        case CacheFileRead::Status::Missing: quorrel::log::debug("JSON MESSAGES NULL"); break;
        case CacheFileRead::Status::Unreadable: {
            // Never overwrite what we could not read: move it aside, or stop saving if even that fails.
            auto aside = quorrel::cache::MoveAside(_file);
            if (aside.empty()) {
                found.persist = false;
                quorrel::log::error("CACHE FILE UNREADABLE (" + read.error + "): " + _file.string()
                                    + " could not be moved aside; the cache is kept in memory only");
            } else {
                quorrel::log::error("CACHE FILE UNREADABLE (" + read.error + "): moved to " + aside.string()
                                    + "; starting with an empty cache");
            }
            break;
        }
        case CacheFileRead::Status::Loaded:
            quorrel::log::debug("CACHE LOADED: " + std::to_string(read.list.messagesList.size()) + " messages, "
                                + std::to_string(read.bytes) + " bytes");
            found.messages = std::move(read.list.messagesList);
            break;
        }
        return found;
    }

    // Only this thread appends to _records, so it reads them without the lock.
    bool write()
    {
        std::error_code ignored;
        std::filesystem::create_directories(_file.parent_path(), ignored);
        std::uintmax_t bytes = 0;
        const std::string failure =
            quorrel::cache::WriteFileAtomically(_file, [&](const quorrel::cache::Append& append) {
                const auto counted = [&](std::string_view piece) {
                    bytes += piece.size();
                    return append(piece);
                };
                if (!counted(R"({"messagesList":[)"))
                    return false;
                for (std::size_t i = 0; i < _records.size(); ++i)
                    if ((i > 0 && !counted(",")) || !counted(quorrel::records::ToJson(*_records[i])))
                        return false;
                return counted("]}");
            });
        if (!failure.empty()) {
            quorrel::log::error("CACHE SAVE FAILED: " + failure + "; the messages stay in memory");
            return false;
        }
        quorrel::log::debug("CACHE SAVED: " + std::to_string(_records.size()) + " messages, " + std::to_string(bytes)
                            + " bytes, the last " + _records.back()->id);
        return true;
    }

    const std::filesystem::path _file;
    std::vector<std::shared_ptr<const Message>> _records; // in the file's order; this thread's own once loaded

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    bool _loadDone = false;
    std::optional<Loaded> _loaded;
    std::function<void()> _onLoaded;
    std::vector<std::shared_ptr<const Message>> _pending; // handed over, not yet written
    std::uint64_t _handedOver = 0;                        // additions handed over so far
    std::uint64_t _savedUpTo = 0;                         // additions the last finished write held
    bool _writing = false;
    bool _lastSaveOk = true;
    bool _stopping = false;

    std::thread _thread; // last: starts once everything above is in place
};

CacheMessages::CacheMessages(const std::filesystem::path& dataFolder)
    : _ANDROID_PATH(dataFolder / quorrel::cache::CacheFileName), _worker(std::make_unique<Worker>(_ANDROID_PATH))
{
}

CacheMessages::~CacheMessages() = default;

bool CacheMessages::IsLoaded() const { return _worker->loaded(); }

void CacheMessages::WhenLoaded(std::function<void()> ready) { _worker->whenLoaded(std::move(ready)); }

void CacheMessages::TakeLoaded() const
{
    auto loaded = _worker->takeLoaded();
    if (!loaded)
        return;
    _persist = loaded->persist;
    for (auto& message : loaded->messages) {
        if (_cacheMessages.contains(message.id))
            continue; // keep ids unique; the first copy wins
        auto shared = std::make_shared<const Message>(std::move(message));
        _cacheMessages.emplace(shared->id, shared);
        _listMessages.push_back(std::move(shared));
    }
    _worker->carry(_listMessages);
}

std::shared_ptr<const Message> CacheMessages::GetMessage(const std::string& idMessage) const
{
    TakeLoaded();
    auto found = _cacheMessages.find(idMessage);
    return found == _cacheMessages.end() ? nullptr : found->second;
}

bool CacheMessages::HasMessage(const std::string& idMessage) const
{
    TakeLoaded();
    return _cacheMessages.contains(idMessage);
}

const std::vector<std::shared_ptr<const Message>>& CacheMessages::Messages() const
{
    TakeLoaded();
    return _listMessages;
}

void CacheMessages::AddMessage(Message message)
{
    if (HasMessage(message.id)) {
        quorrel::log::debug("ADD MESSAGE:" + message.id + " is already in cache");
        return;
    }
    auto shared = std::make_shared<const Message>(std::move(message));
    _cacheMessages.emplace(shared->id, shared);
    _listMessages.push_back(shared);
    if (_persist)
        _worker->add(std::move(shared));
}

bool CacheMessages::Flush()
{
    TakeLoaded();
    return _persist && _worker->flush();
}
