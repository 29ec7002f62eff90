#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

class QFileSystemModel;
class QListView;
class QStackedLayout;
class QTreeView;

// The list styles, numbered as stored in "ListStyle".
enum TListStyle : int { lsList = 2, lsDetails = 3, lsThumbnails = 4 };

// Sort directions, numbered as stored in "SortDir".
enum TSortDirection : int { sdNone = 0, sdAscending = 1, sdDescending = 2 };

// The picture list: the files of one folder whose extension is in ListFilterExtensions, shown
// as thumbnails, as a list or with their details (name, size, type, modified). Folders are
// never listed.
class TPictureListView : public QWidget {
    Q_OBJECT
public:
    explicit TPictureListView(QWidget* parent = nullptr);

    // Lists a folder; false (and nothing changes) when it is not an existing folder.
    bool BrowseTo(const QString& path);
    // The folder listed, without a trailing "/" (except the root); empty before any.
    QString RootFolder() const { return root_; }
    // Empties the list and lists its folder again.
    void Rebuild();
    int ItemCount() const;

    // Style 4 thumbnails, 2 list, anything else details.
    void SetViewStyle(int style);
    void SetThumbnailSize(const QSize& cell);
    QSize ThumbnailSize() const { return cell_; }

    // The detail columns: 0 name, 1 size, 2 type, 3 modified.
    int ColumnCount() const;
    struct ColumnState {
        int Width = 0;
        int Position = 0;
        bool Visible = false;
    };
    ColumnState Column(int column) const;
    void SetColumn(int column, const ColumnState& state);

    void SetDefaultSort(int column, int direction);
    // The column the list is sorted by and its direction.
    int SortColumn() const { return sortColumn_; }
    int SortDirection() const { return sortDirection_; }

    QWidget* FocusWidget() const;

signals:
    void RootChanging();
    void RootChange(const QString& folder);

private:
    void MakeModel();
    void ApplySort();

    QFileSystemModel* model_ = nullptr;
    QStackedLayout* stack_;
    QListView* listView_;
    QTreeView* detailsView_;
    QString root_;
    QSize cell_{125, 143};
    int style_ = lsThumbnails;
    int sortColumn_ = 0;
    int sortDirection_ = sdNone;
};
