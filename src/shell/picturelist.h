#pragma once

#include "core/thumbnailsize.h"
#include "shell/model/sortdirection.h"
#include "shell/model/thumbnails.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>

class QAbstractItemView;
class QHeaderView;
class QItemSelectionModel;
class QMenu;
class QListView;
class QStackedLayout;
class QTreeView;
class TListItemDelegate;
class TPictureListModel;
class TThumbnailDelegate;

// The list styles, numbered as stored in "ListStyle".
enum TListStyle : int { lsList = 2, lsDetails = 3, lsThumbnails = 4 };

// The picture list: the files of one folder whose extension is in ListFilterExtensions, shown
// as thumbnails, as a list or with their details (name, size, type, modified), each with a
// check box (its tick). Folders are never listed. Items are numbered 0 to ItemCount() - 1 in
// the order the list displays them.
class TPictureListView : public QWidget {
    Q_OBJECT
public:
    explicit TPictureListView(QWidget* parent = nullptr);

    TPictureListModel* Model() const { return model_; }

    // Lists a folder; false (and nothing changes) when it is not an existing folder.
    bool BrowseTo(const QString& path);
    // The folder listed, without a trailing "/" (except the root); empty before any.
    QString RootFolder() const;
    // Empties the list and lists its folder again; ticks of files still there are kept.
    void Rebuild();
    // Brings the list up to date with its folder at once (after a file was deleted).
    void Reread();

    int ItemCount() const;
    QString FullPath(int item) const;
    QString FileName(int item) const;
    QString Extension(int item) const;
    int64_t FileSize(int item) const;
    QDateTime Modified(int item) const;

    bool IsTicked(int item) const;
    void SetTicked(int item, bool ticked);

    bool IsSelected(int item) const;
    // Adds an item to the selection, or takes it out.
    void SetSelected(int item, bool selected);
    int SelectedCount() const;
    // The first selected item in list order, or -1.
    int FirstSelected() const;
    // The item with the keyboard focus (it may be unselected), or -1.
    int FocusedItem() const;
    // Moves the focus to an item without changing the selection.
    void SetFocusedItem(int item);
    void ScrollIntoView(int item);
    void SelectAll();
    void ClearSelection();
    // An item's name is being edited in place.
    bool IsEditing() const;
    // Opens the in-place editor on the focused item's name (F2).
    void StartRename();

    // The explorer commands on items. OpenItem hands the file to the desktop's program for it
    // (a double-click does this); failures are reported by a message box.
    void OpenItem(int item);
    // Moves the selected pictures to the trash; what could not be moved is reported.
    void TrashSelected();
    // Puts the selected pictures on the clipboard as files, for pasting in a file manager.
    void CopySelected();
    // The menu of the selected items (right click): open, rename, move to the trash, copy.
    // The caller shows and deletes it.
    QMenu* ItemMenu(QWidget* parent);

    // Typing the first letters of a name selects the first item whose name begins with them;
    // a pause of this long starts the letters afresh.
    static constexpr int TypeAheadResetMs = 1500;

    // Style 4 thumbnails, 2 list, anything else details.
    void SetViewStyle(int style);
    // The thumbnail cell; the thumbnail is made for the square above the caption.
    void SetThumbnailSize(const QSize& cell);
    QSize ThumbnailSize() const { return cell_; }
    // How thumbnails are made and cached; the box follows the cell size.
    void SetThumbnailOptions(const TThumbnailOptions& options);
    void SetHideCaptions(bool hide);
    bool HideCaptions() const;
    // "Rebuild Thumbnails": every thumbnail of the folder is made again.
    void RebuildThumbnails();

    // The detail columns: 0 name, 1 size, 2 type, 3 modified.
    int ColumnCount() const;
    struct ColumnState {
        int Width = 0;
        int Position = 0;
        bool Visible = false;
    };
    ColumnState Column(int column) const;
    void SetColumn(int column, const ColumnState& state);

    // Sorts by the column in the direction as stored (a column beyond the list's does
    // nothing, a direction beyond sdDescending is sdNone).
    void SetDefaultSort(int column, int storedDirection);
    // "Arrange by" a column: ascending when no direction is set, else the direction is kept.
    void SortByColumn(int column);
    // Nothing when the list already sorts in that direction.
    void SetSortDirection(TSortDirection direction);
    // The column the list is sorted by and its direction.
    int SortColumn() const;
    TSortDirection SortDirection() const;

    QWidget* FocusWidget() const;

signals:
    void RootChanging();
    void RootChange(const QString& folder);
    // A listing has finished (new folder, "Refresh", re-read after a change in the folder).
    void EnumFinished();
    // The selection or the focused item changed; raised once after a burst of changes.
    void ItemSelectionsChanged();
    // A key goes down in the list. Clearing doDefault suppresses the list's own handling.
    void KeyAction(int key, bool autoRepeat, bool* doDefault);
    // A change of content or cell size has been applied.
    void EndUpdate();
    void SortEnd();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building (picturelist.cpp).
    void SetUpView(QAbstractItemView* view);
    void SetUpHeader(QHeaderView* header);
    void ConnectModel();

    void HeaderClicked(int column);
    void ShowSortIndicator();
    void SelectionTouched();
    // Selects by typed letters; false when the key is no letter to search with.
    bool TypeAhead(const QString& text); // picturelistcommands.cpp
    QStringList SelectedPaths() const;
    // The thumbnail box, the cell sizes and the columns (picturelistlayout.cpp).
    void ApplyThumbnailBox();
    // Gives the names the room they need in the style on view (see the delegates).
    void FitNames();
    void FitDetailColumns();

    TPictureListModel* model_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QListView* listView_ = nullptr;
    QTreeView* detailsView_ = nullptr;
    QItemSelectionModel* selection_ = nullptr;
    TListItemDelegate* listDelegate_ = nullptr;
    TThumbnailDelegate* thumbnailDelegate_ = nullptr;
    QSize cell_ = DefaultThumbnailCell;
    int style_ = lsThumbnails;
    TThumbnailOptions thumbOptions_;
    // A moving slider changes the cell many times a second; thumbnails are made anew for
    // the size it rests at, the old ones are scaled meanwhile.
    QTimer boxTimer_;
    bool selectionPending_ = false;
    bool fitting_ = false;
    QString typed_;
    QElapsedTimer typedTimer_;
    bool userSizedColumns_ = false;
};
