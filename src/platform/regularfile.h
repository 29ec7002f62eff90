#pragma once

#include "platform/outcome.h"

#include <QByteArray>
#include <QString>

// The program's own files (settings, presets, thumbnail albums, catalogues, layouts) are read
// only when they are regular files. A FIFO in their place would block the reader until some
// other process writes into it, a link to /dev/zero would feed it for ever, and a folder or a
// device is no file of ours: each is refused with a message that says what is there, and the
// caller goes on as if the file were not there.

// What stands at path (links followed) when it is no regular file, in words for a message:
// "a folder", "a FIFO (named pipe)", "a device", "a socket"; empty for a regular file and for
// a path where nothing is.
QString NonRegularFileKind(const QString& path);

// The message for a path that NonRegularFileKind refuses: the path and what it is.
QString NotRegularFileMessage(const QString& path);

// Opens a regular file without ever blocking: the type is checked before the open, which
// does not wait on a FIFO (O_NONBLOCK), and again on the open descriptor, so that a name
// swapped in between is refused too. flags are those of open(2) (O_RDONLY, O_RDWR); the
// descriptor is closed on exec and the file is left in blocking mode for its reads and
// writes. Returns the descriptor, or -1 with the reason in why (the system's text for an
// open that failed, NotRegularFileMessage for what is no regular file) and the errno in
// error (ENOENT for a missing file, EINVAL for no regular file) when given.
int OpenRegularFile(const QString& path, int flags, QString* why, int* error = nullptr);

// Reads a whole regular file of at most maxBytes into bytes. Fails with the reason for a
// missing file, no regular file, a larger file or a failed read.
TOutcome ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes);
