#include "platform/datafolders.h"

#include "platform/buildinfo.h"

#include <QCoreApplication>
#include <QDir>

QStringList DataFolders(const QString& programFolder, const QString& name) {
    return {
        QDir::cleanPath(programFolder + u'/' + name),
        QDir::cleanPath(programFolder + QStringLiteral("/" QUILLANE_DATA_FROM_PROGRAM "/") + name)};
}

QStringList DataFolders(const QString& name) {
    return DataFolders(QCoreApplication::applicationDirPath(), name);
}
