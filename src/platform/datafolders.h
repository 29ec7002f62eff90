#pragma once

#include <QString>
#include <QStringList>

// Where the program's data (catalogues, help pages) lies, found from the program's own folder
// so that an installation works under any prefix: first beside the program (a build folder),
// then in the data folder of the installation the program belongs to.
QStringList DataFolders(const QString& programFolder, const QString& name);

// The same for the running program.
QStringList DataFolders(const QString& name);
