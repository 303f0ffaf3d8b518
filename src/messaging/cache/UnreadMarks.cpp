/*
 * Keeps a set of shown message ids per chat, read from JSON at construction, and counts unread
 * messages against it. Marking adds ids in memory first; only when a set grew is the whole map
 * turned into text and passed to the background writer.
 */
#include "messaging/cache/UnreadMarks.h"

#include "messaging/cache/BackgroundWriter.h"

#include "common/Log.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace {

// The stored form: {"chats": {idChat: [idMessage, …]}}; nullopt when the text is not that.
std::optional<std::unordered_map<std::string, std::unordered_set<std::string>>> parseMarks(const std::string& text)
{
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // ends in nullopt too.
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
    _persist = quorrel::cache::LoadOrSetAside(file, "Unread marks", [this](const std::string& text) {
        auto shown = parseMarks(text);
        if (shown)
            _shown = std::move(*shown);
        return shown.has_value();
    });
    if (_persist) {
        std::error_code error;
        // The error code overload does not throw for a folder that cannot be made, so construction
        // goes on.
        std::filesystem::create_directories(dataFolder, error);
        _writer = std::make_unique<quorrel::cache::BackgroundWriter>(file, "Unread marks");
    }
}

UnreadMarks::~UnreadMarks() = default;

int UnreadMarks::Unread(const std::string& idChat, const std::vector<std::string>& listed) const
{
    const auto found = _shown.find(idChat);
    if (found == _shown.end())
        return static_cast<int>(listed.size());
    int unread = 0;
    // Ids are counted as listed: with a and b shown, listing b, c, d gives 2. Shown ids absent
    // from the list have no effect.
    for (const auto& id : listed)
        unread += found->second.contains(id) ? 0 : 1;
    return unread;
}

void UnreadMarks::MarkShown(const std::string& idChat, const std::vector<std::string>& idMessages)
{
    auto& set = _shown[idChat];
    bool changed = false;
    // The insert stands left of || so it runs for each id; the other way round, the first new id
    // would stop the rest from being added.
    for (const auto& id : idMessages)
        changed = set.insert(id).second || changed;
    if (!changed || !_writer)
        return;
    nlohmann::json chats = nlohmann::json::object();
    for (const auto& [chat, ids] : _shown)
        chats[chat] = nlohmann::json(std::vector<std::string>(ids.begin(), ids.end()));
    // The text is complete before it is handed over, so the writer needs no access to _shown.
    _writer->hand(nlohmann::json{{"chats", std::move(chats)}}.dump());
}

bool UnreadMarks::Flush() { return !_writer || _writer->flush(); }
