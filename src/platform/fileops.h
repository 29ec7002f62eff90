#pragma once

#include "platform/outcome.h"

#include <QString>

// Moves a file or a folder with its content to the user's trash (the freedesktop trash), so
// that it can be restored; fails with the reason when it cannot.
TOutcome MoveToTrash(const QString& path);

// Whether a folder may be deleted with "Delete folder", with the reason when not: an empty
// path, the root, and the home folder or any folder that holds it are refused.
TOutcome MayDeleteFolder(const QString& folder);
