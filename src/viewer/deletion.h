#pragma once

#include "platform/outcome.h"

#include <QString>

class TPictureSource;

// How the viewer deletes: the questions and reports are the window's, the file operation is
// the platform's; tests answer all three.
class TDeletionHooks {
public:
    virtual ~TDeletionHooks() = default;
    // Asked before anything is deleted; false declines.
    virtual bool Confirm(const QString& path, bool permanent) const = 0;
    // Deletes the file: to the trash, or for good when permanent.
    virtual TOutcome Remove(const QString& path, bool permanent) const = 0;
    // Tells the user that the deletion failed.
    virtual void Report(const QString& message) const = 0;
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
