#pragma once

#include "platform/outcome.h"

#include <QString>

// Moves a file or a folder with its content to the user's trash (the freedesktop trash), so
// that it can be restored; fails with the reason when it cannot.
TOutcome MoveToTrash(const QString& path);

// Why a folder must not be deleted with "Delete folder", or an empty text when it may be:
// an empty path, the root, and the home folder or any folder that holds it are refused.
QString DeleteFolderRefusal(const QString& folder);
