#pragma once

#include "core/picturerec.h"
#include "shell/model/sortdirection.h"
#include "shell/model/thumbnails.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <functional>

// The picture list of the main window: the picture files of one folder (those whose extension
// is in ListFilterExtensions), with their size, type and modification time and the tick that
// marks a picture for printing. Rows are in display order: item i of the list is row i.
// Thumbnails are made by the model's thumbnail manager and appear through ThumbnailRole.
class TPictureListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The columns, numbered as "SortColumn" of the stored window state.
    enum Column { NameColumn, SizeColumn, TypeColumn, ModifiedColumn, ColumnCount };
    enum Role {
        ThumbnailRole = Qt::UserRole + 1, // QImage; asking makes it when not yet there
        FilePathRole,                     // QString, full path
        FileSizeRole,                     // qint64
        ThumbnailFailedRole,              // bool: the picture could not be read
        ThumbnailErrorRole,               // QString: why, as the picture layer said
    };

    explicit TPictureListModel(QObject* parent = nullptr);
    ~TPictureListModel() override;

    // Lists a folder: rootChanging (when a folder was listed), rootChanged, enumFinished.
    // A path that is not a folder does nothing and gives false. Listing the folder already
    // shown re-reads it, keeping its ticks.
    bool BrowseTo(const QString& folder);
    // The folder listed, as a clean absolute path without trailing "/" ("/" for the root);
    // empty before the first BrowseTo.
    const QString& Folder() const { return folder_; }
    // "Refresh": empties the list and lists the folder again. Ticks and thumbnails of files
    // still there and unchanged are kept.
    void Rebuild();
    // Brings the list up to date with the folder (after a change in it, or a deletion by the
    // viewer), moving only what changed; selections in views survive. When no listed file
    // came, went or changed, nothing happens (no enumFinished).
    void Reread();
    // When the folder listed is gone (moved or deleted by another program), lists the nearest
    // folder above it that is still there and gives true; Rebuild and Reread do this too.
    bool LeaveGoneFolder();

    int ItemCount() const { return static_cast<int>(items_.size()); }
    QString FullPath(int row) const;
    QString FileName(int row) const { return items_[row].name; }
    // The part of the name from its last "." (".JPG"), as the name has it.
    QString Extension(int row) const;
    int64_t FileSize(int row) const { return items_[row].size; }
    QDateTime Modified(int row) const;
    QString TypeName(int row) const;
    // Row of a full path (exact comparison), or -1.
    int IndexOfPath(const QString& path) const;
    // Sum of all sizes, 64-bit.
    int64_t TotalSize() const;
    // Pictures of the folder left out of the list because their names are not valid UTF-8:
    // Qt cannot name such a file, so it could be shown but never read.
    int LeftOutCount() const { return leftOut_; }

    bool IsTicked(int row) const { return items_[row].ticked; }
    void SetTicked(int row, bool ticked);
    // Sets every item's tick at once (one change signal instead of one per item).
    void SetTicks(const std::function<bool(int row)>& ticked);

    // In-place renaming: the file gets the name within its folder and keeps its tick. False
    // when the name is empty, leads out of the folder, or the file cannot be renamed (another
    // file has that name). A name the list does not show takes the file out of the list,
    // with renamedOutOfList.
    bool Rename(int row, const QString& name);

    // The order of the list. Ties are broken by name, so every order is total.
    int SortColumn() const { return sortColumn_; }
    TSortDirection SortDir() const { return sortDir_; }
    void SetSort(int column, TSortDirection direction);
    // "Arrange by" a column: a column beyond the list's columns does nothing; without a
    // direction the list sorts ascending, otherwise it keeps its direction.
    void SortByColumn(int column);
    // "Ascending"/"Descending": nothing when the list already sorts that way. A list without a
    // direction sorts its names ascending, so "Descending" then sorts the names descending.
    void SetSortDirection(TSortDirection direction);

    TThumbnailManager& Thumbnails() { return thumbs_; }

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Dragged items are files (their URLs), for a folder of the tree or a file manager.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    // A view's header click: sorts by the column in that direction.
    void sort(int column, Qt::SortOrder order) override;

signals:
    // The list is about to leave its folder; its items are still those of the old folder.
    void rootChanging();
    void rootChanged(const QString& folder);
    // A listing has finished (new folder, "Refresh", re-read after a change).
    void enumFinished();
    // The list has been sorted (also when only the direction changed).
    void sortEnded();
    // A rename gave a file a name that the list does not show (without a picture extension,
    // or hidden): the file has left the list.
    void renamedOutOfList(const QString& name);

private:
    struct Item {
        QString name;
        int64_t size = 0;
        int64_t modifiedMs = 0;
        bool ticked = false;
        QImage thumbnail;
        QString thumbnailError; // not empty when the thumbnail could not be made
    };

    QList<Item> listFolder(int& leftOut) const;
    // Negative, zero or positive as a sorts before, with or after b in the list's order.
    // byType and byName compare the two types and names; sorting passes faster forms of them.
    template <typename ByType, typename ByName>
    int compare(const Item& a, const Item& b, ByType byType, ByName byName) const;
    bool less(const Item& a, const Item& b) const;
    QList<int> sortedOrder(const QList<Item>& items) const;
    void sortItems(QList<Item>& items) const;
    void applySort();
    void reindex();
    // The steps of Reread.
    bool removeChangedItems(const QList<Item>& fresh, QSet<QString>& changedTicked);
    void mergeNewcomers(QList<Item>& added);
    void watch(const QString& folder);
    void thumbnailArrived(const QString& name, const QImage& image);
    void thumbnailFailed(const QString& name, const QString& error);
    void thumbnailsReset();
    void handOverToThumbnails();
    QString typeName(const QString& name) const;

    QString folder_;
    QList<Item> items_;
    int leftOut_ = 0;
    QHash<QString, int> rowOfName_;
    int sortColumn_ = NameColumn;
    TSortDirection sortDir_ = sdAscending;
    mutable QHash<QString, QString> typeNames_; // by lower-case extension
    mutable TThumbnailManager thumbs_;          // data() asks it for thumbnails
    QFileSystemWatcher watcher_;
    QTimer rereadTimer_;
};

// The status bar's folder summary: "No Files", or the count, "file"/"files" and the total in
// megabytes with one decimal, e.g. "1 file (1.5 MB)  " (with its two trailing spaces); then,
// when pictures were left out for their names, how many and why.
QString FolderStatusText(qsizetype count, int64_t totalBytes, int leftOut = 0);

// Multi-folder mode after a listing: an item is ticked exactly when its path is in marked.
void ApplyMarkedTicks(TPictureListModel& list, const TPictureList& marked);

// Turns the ticks of the listed folder into print-list records, in list order. Outside
// multi-folder mode each ticked picture is appended to marked, reusing its record from pool
// when there is one (it then leaves the pool) and making a new one otherwise; the caller has
// moved the previous list into pool and disposes of what is left there. In multi-folder mode
// newly ticked pictures are appended and every record of an unticked one is removed,
// so records of other folders keep their place. A ticked file that is not a picture loses
// its tick. progress(position, count) is called before the first record is made and after
// each one, and not at all when nothing is ticked.
void CollectMarkedPictures(TPictureListModel& list, TPictureList& marked, TPictureList& pool,
                           bool multiFolder,
                           const std::function<void(int position, int count)>& progress = {});
