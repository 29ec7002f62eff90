#pragma once

#include "platform/outcome.h"

#include <QString>
#include <functional>

class TPictureSource;

// How the viewer deletes: the questions and reports are the window's, the file operation is
// the platform's; tests replace all three.
struct TDeletionHooks {
    // Asked before anything is deleted; false declines.
    std::function<bool(const QString& path, bool permanent)> confirm;
    // Deletes the file: to the trash, or for good when permanent.
    std::function<TOutcome(const QString& path, bool permanent)> remove;
    // Tells the user that the deletion failed.
    std::function<void(const QString& message)> report;
};

enum class TDeletionResult { Declined, Failed, Deleted };

// Deletes the picture on screen, named by its path (never whatever item now sits at the index
// it was shown from). A failure is reported, and a failed move to the trash never turns into a
// deletion for good. After a deletion the list has dropped the file's item, and index is the
// item that now shows in its place: the one that followed it, or the new last item; -1 when
// the list is empty. Otherwise index is brought within the list.
TDeletionResult DeleteShownFile(TPictureSource& list, const QString& path, bool permanent,
                                int& index, const TDeletionHooks& hooks);

// What the user is asked before the file at path goes to the trash, or for good.
QString DeletionQuestion(const QString& path, bool permanent);

// The platform's deletion: to the trash, or removed for good.
TOutcome RemoveFile(const QString& path, bool permanent);
