/*
 * Loads the last day shown per group and kind into a nested map, then answers from that map alone.
 * A new day updates the map and hands the whole of it as JSON text to the background writer, if
 * there is one.
 */
#include "messaging/cache/ShownReminders.h"

#include "messaging/cache/BackgroundWriter.h"

#include <nlohmann/json.hpp>

ShownReminders::ShownReminders(const std::filesystem::path& dataFolder)
{
    const auto file = dataFolder / kFileName;
    const bool persist = quorrel::cache::LoadOrSetAside(file, "Shown reminders", [this](const std::string& text) {
        const auto value = nlohmann::json::parse(text, nullptr, false);
        if (!value.is_object() || !value.contains("shown") || !value["shown"].is_object())
            return false;
        // Filled apart and moved into _shown only after every entry has passed, so a bad entry
        // halfway leaves the map empty.
        decltype(_shown) shown;
        for (const auto& [idGroup, kinds] : value["shown"].items()) {
            if (!kinds.is_object())
                return false;
            for (const auto& [kind, day] : kinds.items()) {
                if (!day.is_string())
                    return false;
                shown[idGroup][kind] = day.get<std::string>();
            }
        }
        _shown = std::move(shown);
        return true;
    });
    if (persist) {
        std::error_code error;
        std::filesystem::create_directories(dataFolder, error);
        _writer = std::make_unique<quorrel::cache::BackgroundWriter>(file, "Shown reminders");
    }
}

ShownReminders::~ShownReminders() = default;

bool ShownReminders::MarkShown(const std::string& idGroup, const std::string& kind, const std::string& day)
{
    // A new pair starts as an empty string, so its first real day differs and counts as new. Only
    // the last day is kept.
    std::string& last = _shown[idGroup][kind];
    if (last == day)
        return false;
    last = day;
    if (_writer)
        _writer->hand(nlohmann::json{{"shown", _shown}}.dump());
    return true;
}

bool ShownReminders::Flush() { return !_writer || _writer->flush(); }
