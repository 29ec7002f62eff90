/*
 * Adapts a TPictureListView to the TPictureSource interface that the viewer reads pictures
 * through. It holds a reference to the list, not a copy, so the list must outlive the source.
 */
#pragma once

#include "core/picturesource.h"

class TPictureListView;

// The main window's picture list as the viewer sees it.
class TPictureListSource : public TPictureSource {
public:
    explicit TPictureListSource(TPictureListView& list) : list_(list) {}

    int Count() const override;
    QString FullPath(int item) const override;
    QString FileName(int item) const override;
    int64_t FileSize(int item) const override;
    QDateTime Modified(int item) const override;
    int SelectedCount() const override;
    bool IsSelected(int item) const override;
    bool IsTicked(int item) const override;
    void SetTicked(int item, bool ticked) override;
    int IndexOfPath(const QString& path) const override;
    void FileDeleted(const QString& path) override;

private:
    // Bound once at construction and never reseated.
    TPictureListView& list_;
};
