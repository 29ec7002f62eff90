#pragma once

#include "platform/outcome.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

// Every file the program writes goes through TSafeFileWriter, so that a file on disk is
// always either the old one, whole, or the new one, whole; never a cut-off mix.
//
// The bytes go into a temporary file beside the target (same folder, so the same file
// system). Every write is checked to its last byte: a short write is carried on, and a
// write the system refuses is an error with the system's own reason ("No space left on
// device"). Commit syncs the file, renames it over the target and syncs the folder; on any
// failure, or when the writer goes away without a commit, the temporary file is removed and
// the target is left as it was.
//
// The writer is a QIODevice, so a library that streams into a device (QPdfWriter) can write
// into it. Such libraries seldom look at what a write returns; the writer therefore keeps
// its first failure, refuses every later write and makes Commit fail with it.
//
// Not shared between threads; separate writers may run on any threads.
class TSafeFileWriter : public QIODevice {
public:
    explicit TSafeFileWriter(const QString& target);
    ~TSafeFileWriter() override;
    TSafeFileWriter(const TSafeFileWriter&) = delete;
    TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

    // Creates the temporary file; mode must be WriteOnly. False, with the reason in
    // errorString(), when the folder cannot take it.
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
    // into a device (Qt's print engine printing to a file). What it writes there passes no
    // check of this writer's: the caller checks it before Commit.
    QString TemporaryPath() const { return QFile::decodeName(tempPath_); }

    bool isSequential() const override { return false; }
    qint64 size() const override { return end_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    void fail(int errorNumber);
    void discard();

    QString target_;
    QByteArray tempPath_;
    int fd_ = -1;
    qint64 end_ = 0;
    bool failed_ = false;
};

// Replaces the file at path with bytes through TSafeFileWriter. A failure carries the
// system's reason, and the old file is left as it was.
TOutcome WriteFileSafely(const QString& path, const QByteArray& bytes);

// Writes all count bytes at offset into an open file, carrying on after short writes. A
// failure carries the system's reason.
TOutcome WriteAllAt(int fd, const char* data, qint64 count, qint64 offset);

// Why writes into the folder of path failed when the writer did not say: "No space left on
// device" when the file system has no room left, else the system's text for an input/output
// error.
QString UnreportedWriteFailure(const QString& path);

// The system's text for an errno value, in the user's language where the system has it.
QString SystemErrorText(int errorNumber);
