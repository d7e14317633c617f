/*
 * Finds the program's data directory, preferring the MOQUAN_HOME override over the per-user data
 * location, creates it when missing, and builds the paths of files inside it.
 */
#include "platform/DataDirectory.h"

#include <QDir>
#include <QStandardPaths>

namespace moquan {

QString dataDirectory()
{
    QString dir = qEnvironmentVariable("MOQUAN_HOME");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/moquan");
    QDir().mkpath(dir);
    return QDir::cleanPath(dir);
}

// Each call goes through dataDirectory(), so it also creates the directory when missing.
QString dataFile(const QString &name) { return dataDirectory() + QLatin1Char('/') + name; }

QString databasePath() { return dataFile(QStringLiteral("tarikemo.dll")); }

QString backupDirectory() { return dataFile(QStringLiteral("databak")); }

} // namespace moquan
