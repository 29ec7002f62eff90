#include "platform/datafolders.h"

#include "platform/buildinfo.h"
#include "platform/safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

QStringList DataFolders(const QString& programFolder, const QString& name) {
    return {
        QDir::cleanPath(programFolder + u'/' + name),
        QDir::cleanPath(programFolder + QStringLiteral("/" QUILLANE_DATA_FROM_PROGRAM "/") + name)};
}

QStringList DataFolders(const QString& name) {
    return DataFolders(QCoreApplication::applicationDirPath(), name);
}

QString WriteJournalFolder(const QString& dataFolder) {
    return dataFolder + QStringLiteral("/writes-under-way");
}

int RemoveLeftoversOfEarlierRuns(const TOwnFolders& folders) {
    int removed = 0;
    if (!folders.Data.isEmpty())
        removed += RemoveJournalledLeftovers(WriteJournalFolder(folders.Data));
    for (const QString& folder : {folders.Settings, folders.Data})
        if (!folder.isEmpty())
            removed += RemoveStaleTemporaryFiles(folder);
    // The user may choose a folder for the cache that other programs write into too: only
    // what the cache itself writes there (albums and their list) is looked at.
    if (!folders.ThumbnailCache.isEmpty())
        removed += RemoveStaleTemporaryFiles(
            folders.ThumbnailCache,
            QRegularExpression(QStringLiteral(R"(.+\.album|AlbumList\.txt)")));
    // Earlier versions made a changed presets file as a copy named after it with six random
    // letters, and a layout file first in the temporary folder.
    if (!folders.Data.isEmpty())
        removed += RemoveStaleFiles(
            folders.Data, QRegularExpression(QStringLiteral(R"(presets\.dat\.[A-Za-z0-9]{6})")));
    removed += RemoveStaleFiles(
        QDir::tempPath(), QRegularExpression(QStringLiteral(R"(quillane-layout-[A-Za-z0-9]{6})")));
    return removed;
}
