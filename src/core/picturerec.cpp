#include "core/picturerec.h"

#include "platform/filenames.h"
#include "platform/picturefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

// Every format the picture file layer reads names its own extensions, so a format added
// there is listed, shown and printed without a second list to keep in step.
const QStringList& PictureExtensions() {
    return picturefile::PictureFileExtensions();
}

const QStringList& ListFilterExtensions() {
    return PictureExtensions();
}

void GetFileInfo(const QString& fileName, QDateTime& lastWrite, QDateTime& creation,
                 int64_t& size) {
    const QFileInfo info(fileName);
    if (!info.exists())
        return;
    // QFileInfo gives local time by the rules in force at each date, so a summer picture
    // keeps its summer offset when read in winter. The birth time is invalid where the file
    // system does not keep one.
    lastWrite = info.lastModified();
    creation = info.birthTime();
    size = info.size();
}

// 2 to the power of the bits; 0 when there are no bits to go by or the count does not fit.
static int64_t colorCount(int bitsPerPixel) {
    if (bitsPerPixel <= 0 || bitsPerPixel >= 63)
        return 0;
    return int64_t{1} << bitsPerPixel;
}

void InitPictureRec(TPictureRec& rec, const QString& fileName) {
    rec.FileName = fileName;
    rec.RowSpan = 1;
    rec.ColSpan = 1;
    rec.Rotation = 0;
    GetFileInfo(fileName, rec.FileDate, rec.CreationDate, rec.FileSize);
    const picturefile::PictureInfo info = picturefile::ProbePicture(fileName);
    rec.Width = info.width;
    rec.Height = info.height;
    rec.BitsPerPixel = info.bitsPerPixel();
    rec.Colors = colorCount(rec.BitsPerPixel);
}

bool FileNameRoundTrips(const QByteArray& name) {
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

// Depth first, each folder's entries by name (letter case ignored, so that the order does not
// depend on the file system), a sub-folder walked where its name falls among the files.
// Symbolic links to folders are followed, since people link picture folders into their trees,
// but a folder already walked (by its canonical path) is never entered again: a link back up
// the tree cannot loop and no file is listed twice. Special files (devices, pipes, sockets)
// are left out: reading a pipe named like a picture would block. So are names that are not
// valid UTF-8: the program could list them but never open them.
static void walkFolder(QString folder, QStringList& result, const QStringList& extensions,
                       QSet<QString>& visited) {
    if (folder.endsWith(u'/'))
        folder.chop(1);
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);

    struct Entry {
        QString name;
        bool folder;
    };
    QList<Entry> entries;
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    const int fd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        const QByteArray bytes(entry->d_name);
        if (bytes == "." || bytes == ".." || !FileNameRoundTrips(bytes))
            continue;
        struct stat st;
        if (fstatat(fd, entry->d_name, &st, 0) != 0)
            continue;
        const QString name = QFile::decodeName(bytes);
        if (S_ISDIR(st.st_mode)) {
            if (!name.startsWith(u'.'))
                entries.append({name, true});
        } else if (S_ISREG(st.st_mode) &&
                   extensions.contains(LowerExtension(name), Qt::CaseInsensitive)) {
            entries.append({name, false});
        }
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int c = QString::compare(a.name, b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    for (const Entry& entry : std::as_const(entries)) {
        if (entry.folder)
            walkFolder(folder + u'/' + entry.name, result, extensions, visited);
        else
            result.append(folder + u'/' + entry.name);
    }
}

void CollectPictureFiles(const QString& folder, QStringList& result,
                         const QStringList& extensions) {
    result.clear();
    if (folder.isEmpty() || folder == QStringLiteral("/"))
        return;
    QSet<QString> visited;
    walkFolder(folder, result, extensions, visited);
}

QString FolderPart(const QString& path) {
    return path.left(path.lastIndexOf(u'/') + 1);
}

int IndexOfPictureFile(const TPictureList& list, const QString& path) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].FileName == path)
            return static_cast<int>(i);
    }
    return -1;
}
