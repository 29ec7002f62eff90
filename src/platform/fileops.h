#pragma once

#include "platform/outcome.h"

#include <QString>
#include <QStringList>
#include <functional>

// Moves a file or a folder with its content to the user's trash (the freedesktop trash), so
// that it can be restored; fails with the reason when it cannot.
TOutcome MoveToTrash(const QString& path);

// Why a folder must not be deleted with "Delete folder", or an empty text when it may be:
// an empty path, the root, and the home folder or any folder that holds it are refused.
QString DeleteFolderRefusal(const QString& folder);

// Moves (or, with copy, copies) files into a folder, as a drop onto a folder does. For a name
// that the folder holds already, replace(name) is asked: true replaces that file, false skips
// this one. A file that is in the folder already stays as it is. Returns one line per file
// that could not be moved or copied, with the reason; empty when all went well. Folders are
// moved only within one volume and never copied.
QStringList TransferFiles(const QStringList& paths, const QString& folder, bool copy,
                          const std::function<bool(const QString& name)>& replace);
