/*
 * Serves the viewer's picture source from the picture list. Each query goes straight to the list,
 * with items numbered in the list's display order, so the viewer and the list agree on item
 * numbers. A deletion is answered by rereading the list's folder.
 */
#include "shell/picturelistsource.h"

#include "shell/model/picturelistmodel.h"
#include "shell/picturelist.h"

int TPictureListSource::Count() const {
    return list_.ItemCount();
}

QString TPictureListSource::FullPath(int item) const {
    return list_.FullPath(item);
}

QString TPictureListSource::FileName(int item) const {
    return list_.FileName(item);
}

int64_t TPictureListSource::FileSize(int item) const {
    return list_.FileSize(item);
}

QDateTime TPictureListSource::Modified(int item) const {
    return list_.Modified(item);
}

int TPictureListSource::SelectedCount() const {
    return list_.SelectedCount();
}

bool TPictureListSource::IsSelected(int item) const {
    return list_.IsSelected(item);
}

bool TPictureListSource::IsTicked(int item) const {
    return list_.IsTicked(item);
}

void TPictureListSource::SetTicked(int item, bool ticked) {
    list_.SetTicked(item, ticked);
}

int TPictureListSource::IndexOfPath(const QString& path) const {
    return list_.Model()->IndexOfPath(path);
}

// The path is not used, because the whole folder is read again.
void TPictureListSource::FileDeleted(const QString&) {
    // The list re-reads its folder: the deleted file's item leaves, the others keep their
    // order and their ticks.
    list_.Reread();
}
