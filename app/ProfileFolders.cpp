/*
 * Works out a profile's data folder and the embedded server's folder inside it as paths only:
 * nothing here creates a folder or checks that one exists.
 */
#include "ProfileFolders.h"

#include <QStandardPaths>

namespace quorrel::app {

std::filesystem::path defaultDataFolder(const QString& profile)
{
    const std::filesystem::path dataHome =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
    const QString name = profile.isEmpty() ? QStringLiteral("Quorrel") : QStringLiteral("Quorrel-") + profile;
    return dataHome / name.toStdString();
}

std::filesystem::path embeddedServerFolder(const std::filesystem::path& dataFolder) { return dataFolder / "server"; }

} // namespace quorrel::app
