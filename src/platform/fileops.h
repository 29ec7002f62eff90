#pragma once

#include <QString>

// Moves a file or a folder with its content to the user's trash (the freedesktop trash), so
// that it can be restored. False, with the reason in error when given, when it cannot.
bool MoveToTrash(const QString& path, QString* error = nullptr);

// Why a folder must not be deleted with "Delete folder", or an empty text when it may be:
// an empty path, the root, and the home folder or any folder that holds it are refused.
QString DeleteFolderRefusal(const QString& folder);
