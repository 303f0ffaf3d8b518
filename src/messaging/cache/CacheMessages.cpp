#include "messaging/cache/CacheMessages.h"

#include "common/Log.h"
#include "messaging/cache/CacheFile.h"
#include "records/JsonForm.h"

using quorrel::cache::CacheFileRead;

CacheMessages::CacheMessages(const std::filesystem::path& dataFolder)
    : _ANDROID_PATH(dataFolder / quorrel::cache::CacheFileName)
{
    FillCacheFromJson();
}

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
    _listMessages.push_back(std::move(shared));
    SaveCacheToJson();
}

void CacheMessages::FillCacheFromJson()
{
    CacheFileRead read = quorrel::cache::ReadCacheFile(_ANDROID_PATH);
    switch (read.status) {
    case CacheFileRead::Status::Missing:
        quorrel::log::debug("JSON MESSAGES NULL");
        return;
    case CacheFileRead::Status::Unreadable: {
        // Never overwrite what we could not read: move it aside, or stop saving if even that fails.
        auto aside = quorrel::cache::MoveAside(_ANDROID_PATH);
        if (aside.empty()) {
            _persist = false;
            quorrel::log::error("CACHE FILE UNREADABLE (" + read.error + "): " + _ANDROID_PATH.string() +
                                " could not be moved aside; the cache is kept in memory only");
        } else {
            quorrel::log::error("CACHE FILE UNREADABLE (" + read.error + "): moved to " + aside.string() +
                                "; starting with an empty cache");
        }
        return;
    }
    case CacheFileRead::Status::Loaded:
        break;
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

void CacheMessages::SaveCacheToJson()
{
    if (!_persist)
        return;
    std::string json = quorrel::records::MessagesListToJson(_listMessages);
    quorrel::log::debug(json);
    std::error_code ignored;
    std::filesystem::create_directories(_ANDROID_PATH.parent_path(), ignored);
    std::string failure = quorrel::cache::WriteFileAtomically(_ANDROID_PATH, json);
    if (!failure.empty())
        quorrel::log::error("CACHE SAVE FAILED: " + failure + "; the messages stay in memory");
}
