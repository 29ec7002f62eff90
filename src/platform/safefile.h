#pragma once

#include "platform/outcome.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QString>
#include <sys/types.h>

// Every file the program writes goes through TSafeFileWriter, so that a file on disk is
// always either the old one, whole, or the new one, whole; never a cut-off mix.
//
// The bytes go into a temporary file beside the target (same folder, so the same file
// system), named ".<target's name>.<random>.tmp". Every write is checked to its last byte: a short
// write is carried on, and a write the system refuses is an error with the system's own reason ("No
// space left on device"). Commit syncs the file, renames it over the target and syncs the folder;
// on any failure, or when the writer goes away without a commit, the temporary file is removed and
// the target is left as it was.
//
// The writer is a QIODevice, so a library that streams into a device (QPdfWriter) can write
// into it. Such libraries seldom look at what a write returns; the writer therefore keeps
// its first failure, refuses every later write and makes Commit fail with it.
//
// A writer that never reaches its end (the program is killed, the machine goes down) cannot
// remove its temporary file. So a writer removes the leftovers for its own target when it
// opens (with those of writers that wrote into one of its temporary files, as the record
// file does when it rewrites one), and the program clears its own folders at start
// (RemoveStaleTemporaryFiles). An open writer holds a lock on its temporary file, and only files
// that no one holds, that belong to the user and that were last written before this process started
// are taken: never the file of a writer that is still at work, in this process or another.
//
// A link at the target's name (or on the way to it) is followed, as an editor follows it, so
// that the link stays a link and the file it names takes the new bytes; a dangling link too,
// so that the file is made where it points. But a link is also how another user who may write
// into a folder of the user's could make the program overwrite a file of the user's that the
// link points to: in a folder that everyone may write to, such as /tmp, a link only ever
// stands where the user asked for a file when someone put it there. Which links are followed
// is TLinkTrust's; open fails, naming the link, at one that is not.
//
// Not shared between threads; separate writers may run on any threads.
enum class TLinkTrust {
    // The rule of the system's protected links (fs.protected_symlinks, which the program
    // cannot count on, and which does not see a path that the program resolved itself): in a
    // sticky folder that everyone may write to, a link is followed only when it is the user's
    // own or belongs to the folder's owner; anywhere else, any link is. For the files the user
    // names: a PDF, an image, a layout file, a copied picture.
    SharedFolders,
    // The program's own files (the settings, the presets, the thumbnail albums and their
    // list) go through no link at their name that the user did not make, wherever it stands;
    // the folders on the way to them follow the rule above.
    OwnLinksOnly,
};

class TSafeFileWriter : public QIODevice {
public:
    explicit TSafeFileWriter(const QString& target, TLinkTrust trust = TLinkTrust::SharedFolders);
    ~TSafeFileWriter() override;
    TSafeFileWriter(const TSafeFileWriter&) = delete;
    TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

    // Creates the temporary file; mode must be WriteOnly. False, with the reason in
    // errorString(), when the folder cannot take it or a link on the way may not be followed.
    bool open(OpenMode mode = WriteOnly) override;
    // Writes what was written so far into place. False, with the reason in errorString(),
    // after any failed write, or when the file cannot be synced or renamed; the target then
    // stays as it was. A folder that cannot be synced after the rename is reported too,
    // though the new file is in its place by then.
    bool Commit();
    // Drops what was written; the target stays as it was.
    void Cancel();

    const QString& Target() const { return target_; }
    // The temporary file, once open, for a library that writes a file by name rather than
    // into a device (Qt's print engine printing to a file, the record file). What it writes
    // there passes no check of this writer's: the caller checks it before Commit. Commit
    // syncs and moves whatever file is at this path then, even one that the library put
    // there in place of the writer's own.
    QString TemporaryPath() const { return QFile::decodeName(tempPath_); }

    bool isSequential() const override { return false; }
    qint64 size() const override { return end_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    void fail(int errorNumber);
    void failWith(const QString& reason);
    void discard();
    int syncTemporaryFile();
    void noteWriteUnderWay();
    void dropNote();

    QString target_;
    TLinkTrust trust_;
    // Where the bytes go: the target with the links on the way followed, found at open.
    QByteArray resolved_;
    QByteArray tempPath_;
    QByteArray notePath_;
    int fd_ = -1;
    qint64 end_ = 0;
    bool failed_ = false;
};

// Replaces the file at path with bytes through TSafeFileWriter. A failure carries the
// system's reason, and the old file is left as it was.
TOutcome WriteFileSafely(const QString& path, const QByteArray& bytes,
                         TLinkTrust trust = TLinkTrust::SharedFolders);

// Writes all count bytes at offset into an open file, carrying on after short writes. A
// failure carries the system's reason.
TOutcome WriteAllAt(int fd, const char* data, qint64 count, qint64 offset);

// The system's text for an errno value, in the user's language where the system has it.
QString SystemErrorText(int errorNumber);

// Removes the temporary files that writers left in the folder (see TSafeFileWriter) when
// they are older than this process and no live writer holds them; with a pattern for the
// targets' names, only those of targets whose whole name matches it (for a folder that
// other programs may write into too). Returns how many went.
int RemoveStaleTemporaryFiles(const QString& folder,
                              const QRegularExpression& targetNames = QRegularExpression());

// The same for the files in the folder whose names match the whole pattern, such as the
// temporary files of earlier versions of the program; they must be the user's own regular
// files, older than this process and not held by a writer.
int RemoveStaleFiles(const QString& folder, const QRegularExpression& names);

// Writes the program makes beside files in the user's folders (a PDF, a copied picture)
// leave their temporary file there when the program is killed, and no clean-up of the
// program's own folders reaches it. With a journal folder set, every writer notes in it, for
// as long as it is at work, which temporary file it made; RemoveJournalledLeftovers takes
// those that an earlier run left behind, and nothing else of those folders. The program sets
// the folder at start (in its data folder); an empty folder turns the notes off.
void SetWriteJournal(const QString& folder);
// Removes the temporary files that the notes in the journal folder name, each only when it
// is a writer's temporary file that is stale as for RemoveStaleTemporaryFiles, and the notes
// whose files are gone. Returns how many temporary files went.
int RemoveJournalledLeftovers(const QString& journalFolder);

// The system call that puts a file's or a folder's content on disk, fsync unless replaced;
// a test puts its own in place to see what the writer syncs and when. Returns the call that
// was in force.
using TSyncCall = int (*)(int fd);
TSyncCall SetSyncCall(TSyncCall call);

// The system call that writes into a file at an offset, pwrite unless replaced; a test puts
// its own in place to see that short writes are carried on. Returns the call in force.
using TWriteCall = ssize_t (*)(int fd, const void* data, size_t count, off_t offset);
TWriteCall SetWriteCall(TWriteCall call);
