#include "platform/fileops.h"

#include "platform/i18n.h"
#include "platform/regularfile.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The user's own trash: $XDG_DATA_HOME/Trash, by default ~/.local/share/Trash.
QString HomeTrash() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data + QStringLiteral("/Trash"));
}

// A fresh account has no trash yet; without one, Qt has been seen to build "files" and "info"
// under the working folder and call that the trash. The trash is made the freedesktop way,
// readable by its owner only.
void EnsureHomeTrash() {
    const QString trash = HomeTrash();
    if (QFileInfo(trash + QStringLiteral("/files")).isDir() &&
        QFileInfo(trash + QStringLiteral("/info")).isDir())
        return;
    QDir().mkpath(trash + QStringLiteral("/files"));
    QDir().mkpath(trash + QStringLiteral("/info"));
    QFile::setPermissions(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Whether a path lies directly in the "files" folder of a trash: the user's own, or the
// trash of another volume (".Trash/<uid>" or ".Trash-<uid>" at the volume's top).
bool IsInTrash(const QString& path) {
    const QFileInfo files(QFileInfo(path).absolutePath());
    if (files.fileName() != QLatin1String("files"))
        return false;
    const QString trash = QDir::cleanPath(files.absolutePath());
    if (!QFileInfo(trash + QStringLiteral("/info")).isDir())
        return false;
    if (trash == HomeTrash())
        return true;
    const QString uid = QString::number(getuid());
    const QFileInfo trashInfo(trash);
    return trashInfo.fileName() == QStringLiteral(".Trash-") + uid ||
           (trashInfo.fileName() == uid &&
            QFileInfo(trashInfo.absolutePath()).fileName() == QLatin1String(".Trash"));
}

} // namespace

TOutcome MoveToTrash(const QString& path) {
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return TOutcome::Failure(tr_("\"%1\" does not exist.").arg(path));
    const QString notMoved = tr_("\"%1\" could not be moved to the trash.").arg(path);
    EnsureHomeTrash();
    QFile file(path);
    if (!file.moveToTrash())
        return TOutcome::Failure(notMoved);
    const QString moved = file.fileName();
    if (IsInTrash(moved))
        return TOutcome::Success();
    // It went somewhere that is no trash: it goes back where it was, with the note that was
    // written beside it removed, and the move counts as failed.
    const QFileInfo movedInfo(moved);
    QFile::remove(QFileInfo(movedInfo.absolutePath()).absolutePath() + QStringLiteral("/info/") +
                  movedInfo.fileName() + QStringLiteral(".trashinfo"));
    if (!QDir().rename(moved, path))
        return TOutcome::Failure(notMoved + u' ' + tr_("It is now in \"%1\".").arg(moved));
    return TOutcome::Failure(notMoved);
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

namespace {

// Copies source into place at target through the checked writer: the copy is made in a
// temporary file of the program's own beside the target (a name no one else uses, created
// exclusively), so that nothing already there is touched, a file of the same name ending in
// ".part" (a download in progress) included, until the whole copy takes the target's place.
// A failure carries the reason (a link that another user planted at the target's name, a
// full disk).
TOutcome CopyIntoPlace(const QString& source, const QString& target) {
    QString why;
    const int from = OpenRegularFile(source, O_RDONLY, &why);
    if (from < 0)
        return TOutcome::Failure(why);
    struct stat st {};
    TSafeFileWriter writer(target);
    TOutcome copied = TOutcome::Success();
    if (::fstat(from, &st) != 0)
        copied = TOutcome::Failure(SystemErrorText(errno));
    else if (!writer.open())
        copied = TOutcome::Failure(writer.errorString());
    if (copied) {
        // The copy has the rights of its source, as a copy in the file manager has; never
        // set-user-ID or set-group-ID.
        ::chmod(QFile::encodeName(writer.TemporaryPath()).constData(), st.st_mode & 01777);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        while (copied) {
            const ssize_t n = ::read(from, chunk.data(), size_t(chunk.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                copied = TOutcome::Failure(SystemErrorText(errno));
            if (n <= 0)
                break;
            if (writer.write(chunk.constData(), n) != n)
                copied = TOutcome::Failure(writer.errorString());
        }
        if (copied && !writer.Commit())
            copied = TOutcome::Failure(writer.errorString());
    }
    ::close(from);
    return copied;
}

// Puts source at target, replacing what is there, without a moment in which neither exists:
// a copy is written beside the target first and then renamed over it.
TOutcome PlaceFile(const QString& source, const QString& target, bool copy) {
    if (!copy && std::rename(QFile::encodeName(source).constData(),
                             QFile::encodeName(target).constData()) == 0)
        return TOutcome::Success();
    if (QFileInfo(source).isDir())
        return TOutcome::Failure(QString());
    if (const TOutcome placed = CopyIntoPlace(source, target); !placed || copy)
        return placed;
    QFile moved(source);
    return moved.remove() ? TOutcome::Success() : TOutcome::Failure(moved.errorString());
}

} // namespace

QStringList TransferFiles(const QStringList& paths, const QString& folder, bool copy,
                          const std::function<bool(const QString& name)>& replace) {
    QStringList failures;
    const QString into = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    for (const QString& path : paths) {
        const QFileInfo source(path);
        if (QDir::cleanPath(source.absolutePath()) == into)
            continue;
        const QString name = source.fileName();
        const QString target = into + u'/' + name;
        if (!source.exists()) {
            failures.append(tr_("\"%1\" does not exist.").arg(path));
            continue;
        }
        if (copy && source.isDir()) {
            failures.append(tr_("\"%1\" could not be copied.").arg(path));
            continue;
        }
        if (QFileInfo::exists(target) && !replace(name))
            continue;
        if (const TOutcome placed = PlaceFile(path, target, copy); !placed) {
            const QString failed =
                (copy ? tr_("\"%1\" could not be copied.") : tr_("\"%1\" could not be moved."))
                    .arg(path);
            failures.append(placed.Reason().isEmpty() ? failed : failed + u' ' + placed.Reason());
        }
    }
    return failures;
}
