#pragma once
// Which date reminders this device has shown, kept in "reminders.json" beside the message cache,
// so each reminder is shown once per group, kind and day, also across restarts.
//
// Stored form: {"shown": {idGroup: {kind: "yyyy-MM-dd", …}, …}}, the last day each kind was shown
// for each group (a group's date moved to another day gets its reminder again on that day). The
// file is read when the object is made and rewritten by a thread of its own after each change; an
// unreadable file is moved aside and logged, as for the unread marks (BackgroundWriter.h).
// Threads: call from one thread (the main loop).

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace quorrel::cache {
class BackgroundWriter;
}

class ShownReminders {
public:
    static constexpr const char* kFileName = "reminders.json";

    explicit ShownReminders(const std::filesystem::path& dataFolder);
    ~ShownReminders();
    ShownReminders(const ShownReminders&) = delete;
    ShownReminders& operator=(const ShownReminders&) = delete;

    // True when the reminder `kind` of the group was not shown yet on `day` ("yyyy-MM-dd"); it
    // counts as shown from now on.
    bool MarkShown(const std::string& idGroup, const std::string& kind, const std::string& day);
    // Waits until every change so far is written (or its write failed); true when the file holds them.
    bool Flush();

private:
    std::map<std::string, std::map<std::string, std::string>> _shown; // idGroup -> kind -> day
    std::unique_ptr<quorrel::cache::BackgroundWriter> _writer;
};
