#pragma once

#include <QString>
#include <QStringList>

// Where the program's data (catalogues, help pages) lies, found from the program's own folder
// so that an installation works under any prefix: first beside the program (a build folder),
// then in the data folder of the installation the program belongs to.
QStringList DataFolders(const QString& programFolder, const QString& name);

// The same for the running program.
QStringList DataFolders(const QString& name);

// The folders where the program keeps its own files, each of which a write cut short by a
// crash may have left litter in.
struct TOwnFolders {
    QString Settings;
    QString Data;
    QString ThumbnailCache;
};

// Where writers note the temporary files they are at work on (SetWriteJournal), in the
// program's data folder.
QString WriteJournalFolder(const QString& dataFolder);

// Removes what writes cut short in earlier runs left in the program's own folders: the
// checked writer's temporary files (in the thumbnail cache only those of its albums and
// their list), and those of earlier versions of the program (copies of
// the presets file, and layout files being made in the system's temporary folder, which
// list the paths of the layout's pictures), and the temporary files that the write journal
// in the data folder names, wherever they lie (a PDF's beside it). Only files older than this
// process that no live writer holds are removed. Returns how many went.
int RemoveLeftoversOfEarlierRuns(const TOwnFolders& folders);
