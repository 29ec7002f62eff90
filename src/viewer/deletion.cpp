/*
 * Carries out the viewer's deletion of the shown file through hooks for the question, the file
 * operation and the error report, then brings the list and the index up to date. DeletionQuestion
 * gives the question's text, and RemoveFile is the file operation behind the hooks.
 */
#include "viewer/deletion.h"

#include "core/picturesource.h"
#include "platform/fileops.h"
#include "platform/i18n.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

void KeepWithinList(const TPictureSource& list, int& index) {
    // An empty list gives -1; otherwise the index is clamped, so 7 in a list of 5 becomes 4.
    index = list.Count() > 0 ? std::clamp(index, 0, list.Count() - 1) : -1;
}

} // namespace

TDeletionResult DeleteShownFile(TPictureSource& list, const QString& path, bool permanent,
                                int& index, const TDeletionHooks& hooks) {
    if (path.isEmpty() || !hooks.Confirm(path, permanent)) {
        KeepWithinList(list, index);
        return TDeletionResult::Declined;
    }
    // A failed removal is only reported; no other way of deleting is tried.
    if (const TOutcome removed = hooks.Remove(path, permanent); !removed) {
        hooks.Report(tr_("\"%1\" could not be deleted.").arg(QFileInfo(path).fileName()) +
                     (removed.Reason().isEmpty() ? QString() : u'\n' + removed.Reason()));
        KeepWithinList(list, index);
        return TDeletionResult::Failed;
    }
    // Looked up only now: the list may have changed while the question was open.
    const int deleted = list.IndexOfPath(path);
    list.FileDeleted(path);
    // A path the list no longer holds leaves index where it was, clamped.
    if (deleted >= 0)
        index = deleted;
    KeepWithinList(list, index);
    return TDeletionResult::Deleted;
}

QString DeletionQuestion(const QString& path, bool permanent) {
    const QString name = QFileInfo(path).fileName();
    return permanent ? tr_("Delete \"%1\" for good? It cannot be restored.").arg(name)
                     : tr_("Move \"%1\" to the trash?").arg(name);
}

TOutcome RemoveFile(const QString& path, bool permanent) {
    if (!permanent)
        return MoveToTrash(path);
    QFile file(path);
    if (file.remove())
        return TOutcome::Success();
    return TOutcome::Failure(file.errorString());
}
