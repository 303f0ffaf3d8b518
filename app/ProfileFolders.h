#pragma once
// Where one profile keeps its files. Each person on a shared computer uses a profile of their own,
// so data folders, preferences and credential entries never mix:
//
//   profile      data folder                    preferences              credential service
//   (default)    <data home>/Quorrel            Quorrel/quorrel.conf     Quorrel
//   ana          <data home>/Quorrel-ana        Quorrel/quorrel-ana.conf Quorrel-ana
//
// <data home> is $XDG_DATA_HOME, else ~/.local/share. The embedded server keeps its data in the
// "server" folder inside the data folder. Plain functions; reentrant.

#include <QString>

#include <filesystem>

namespace quorrel::app {

// `profile` must be a valid profile name or empty (PreferencesStore::isValidProfileName).
[[nodiscard]] std::filesystem::path defaultDataFolder(const QString& profile);

// The embedded server's folder inside a data folder.
[[nodiscard]] std::filesystem::path embeddedServerFolder(const std::filesystem::path& dataFolder);

} // namespace quorrel::app
