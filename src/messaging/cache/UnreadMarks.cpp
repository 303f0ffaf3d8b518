#include "messaging/cache/UnreadMarks.h"

#include "messaging/cache/CacheFile.h"

#include "common/Log.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

// Writes the newest text handed to it; an older one still waiting is replaced, never written.
class UnreadMarks::Writer {
public:
    explicit Writer(std::filesystem::path file) : _file(std::move(file)), _thread([this] { run(); }) {}
    ~Writer()
    {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _changed.notify_all();
        _thread.join();
    }

    void hand(std::string text)
    {
        {
            std::lock_guard lock(_mutex);
            _pending = std::move(text);
            ++_handed;
        }
        _changed.notify_all();
    }

    bool flush()
    {
        std::unique_lock lock(_mutex);
        const auto wanted = _handed;
        _changed.wait(lock, [&] { return _written >= wanted; });
        return _lastOk;
    }

private:
    void run()
    {
        std::unique_lock lock(_mutex);
        for (;;) {
            _changed.wait(lock, [&] { return _pending || _stopping; });
            if (!_pending)
                return;
            std::string text = std::move(*_pending);
            _pending.reset();
            const auto handed = _handed;
            lock.unlock();
            const std::string error = quorrel::cache::WriteFileAtomically(_file, text);
            if (!error.empty())
                quorrel::log::error("Unread marks not saved to " + _file.string() + ": " + error);
            lock.lock();
            _lastOk = error.empty();
            _written = handed;
            _changed.notify_all();
        }
    }

    std::filesystem::path _file;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::optional<std::string> _pending;
    std::uint64_t _handed = 0;
    std::uint64_t _written = 0;
    bool _lastOk = true;
    bool _stopping = false;
    std::thread _thread; // last: it starts once the rest is made
};

namespace {

// The stored form: {"chats": {idChat: [idMessage, …]}}; nullopt when the text is not that.
std::optional<std::unordered_map<std::string, std::unordered_set<std::string>>> parseMarks(const std::string& text)
{
    const auto value = nlohmann::json::parse(text, nullptr, false);
    if (!value.is_object() || !value.contains("chats") || !value["chats"].is_object())
        return std::nullopt;
    std::unordered_map<std::string, std::unordered_set<std::string>> shown;
    for (const auto& [idChat, ids] : value["chats"].items()) {
        if (!ids.is_array())
            return std::nullopt;
        auto& set = shown[idChat];
        for (const auto& id : ids) {
            if (!id.is_string())
                return std::nullopt;
            set.insert(id.get<std::string>());
        }
    }
    return shown;
}

} // namespace

UnreadMarks::UnreadMarks(const std::filesystem::path& dataFolder)
{
    const auto file = dataFolder / kFileName;
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (auto shown = in.bad() ? std::nullopt : parseMarks(text)) {
            _shown = std::move(*shown);
        } else {
            const auto aside = quorrel::cache::MoveAside(file);
            _persist = !aside.empty();
            quorrel::log::error("Unread marks file " + file.string() + " unreadable; "
                                + (_persist ? "moved to " + aside.string() + ", starting empty"
                                            : std::string("it could not be moved aside, marks kept in memory only")));
        }
    }
    if (_persist) {
        std::filesystem::create_directories(dataFolder, error);
        _writer = std::make_unique<Writer>(file);
    }
}

UnreadMarks::~UnreadMarks() = default;

int UnreadMarks::Unread(const std::string& idChat, const std::vector<std::string>& listed) const
{
    const auto found = _shown.find(idChat);
    if (found == _shown.end())
        return static_cast<int>(listed.size());
    int unread = 0;
    for (const auto& id : listed)
        unread += found->second.contains(id) ? 0 : 1;
    return unread;
}

void UnreadMarks::MarkShown(const std::string& idChat, const std::vector<std::string>& idMessages)
{
    auto& set = _shown[idChat];
    bool changed = false;
    for (const auto& id : idMessages)
        changed = set.insert(id).second || changed;
    if (!changed || !_writer)
        return;
    nlohmann::json chats = nlohmann::json::object();
    for (const auto& [chat, ids] : _shown)
        chats[chat] = nlohmann::json(std::vector<std::string>(ids.begin(), ids.end()));
    _writer->hand(nlohmann::json{{"chats", std::move(chats)}}.dump());
}

bool UnreadMarks::Flush() { return !_writer || _writer->flush(); }
