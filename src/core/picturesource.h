#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

// A list of picture files that another window shows, seen by index in its display order:
// what the full-screen viewer steps through. The list keeps its items; a user of this
// interface holds none of them and reads each one when it needs it, since the list may change
// between two calls (files added or removed by others). Main thread only.
class TPictureSource {
public:
    virtual ~TPictureSource() = default;

    virtual int Count() const = 0;
    virtual QString FullPath(int item) const = 0;
    // The name within its folder, with its extension, as found on disk.
    virtual QString FileName(int item) const = 0;
    // Bytes; negative when not known.
    virtual int64_t FileSize(int item) const = 0;
    // Last write, local time; invalid when not known.
    virtual QDateTime Modified(int item) const = 0;

    virtual int SelectedCount() const = 0;
    virtual bool IsSelected(int item) const = 0;

    // The tick that marks a picture for printing.
    virtual bool IsTicked(int item) const = 0;
    virtual void SetTicked(int item, bool ticked) = 0;

    // The item of a full path (exact comparison), or -1.
    virtual int IndexOfPath(const QString& path) const = 0;
    // The file at path has been deleted: the list brings itself up to date at once, so its
    // item leaves and the items after it move up by one; the others keep their order.
    virtual void FileDeleted(const QString& path) = 0;
};
