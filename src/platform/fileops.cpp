#include "platform/fileops.h"

#include "platform/i18n.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TOutcome MoveToTrash(const QString& path) {
    QFile file(path);
    if (file.moveToTrash())
        return TOutcome::Success();
    return TOutcome::Failure(QFileInfo::exists(path)
                                 ? tr_("\"%1\" could not be moved to the trash.").arg(path)
                                 : tr_("\"%1\" does not exist.").arg(path));
}

// The folder with links resolved where it exists, so that a link to the home folder is
// recognised as the home folder.
static QString resolved(const QString& folder) {
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    return canonical.isEmpty() ? clean : canonical;
}

QString DeleteFolderRefusal(const QString& folder) {
    if (folder.trimmed().isEmpty())
        return tr_("No folder is chosen.");
    const QString target = resolved(folder);
    if (target == QDir::rootPath())
        return tr_("The root folder cannot be deleted.");
    const QString home = resolved(QDir::homePath());
    if (home == target || home.startsWith(target + u'/'))
        return tr_("The home folder cannot be deleted.");
    return {};
}
