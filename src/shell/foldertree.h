#pragma once

#include <QFileSystemWatcher>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QTreeView>
#include <functional>

class QStandardItem;
class QStandardItemModel;

// A top-level node of the folder tree.
struct TTreeRoot {
    QString Name;
    QString Path;
    bool operator==(const TTreeRoot&) const = default;
};

// The top level of the folder tree: the home folder, the pictures folder (when it is another
// folder that exists), the root of the file system and the mounted removable or extra volumes
// (those mounted below /media, /mnt or /run/media), in that order.
QList<TTreeRoot> TreeRoots(const QString& home, const QString& pictures,
                           const QStringList& mountPoints);

// How the folder tree reads the file system. Every call lists (part of) one folder, so a test
// can count what showing a path costs.
class TFolderReader {
public:
    virtual ~TFolderReader() = default;
    // The names of a folder's sub-folders, hidden ones left out, in name order (letter case
    // ignored); none for a folder that cannot be read.
    virtual QStringList SubFolders(const QString& path) const;
    // Whether SubFolders would name any.
    virtual bool HasSubFolder(const QString& path) const;
    // The reader of the real file system.
    static const TFolderReader& Disk();
};

// The folder tree beside the picture list: folders only (no files, no hidden folders), read
// one level at a time as nodes are opened. It follows the list: when the list shows another
// folder, the tree opens the way to it and selects it, reading each folder on the way once or
// twice whatever the depth. It follows the file system too: the open folders and the selected
// one are watched, so a folder made or removed by another program shows at once, and opening
// a node reads it again. When the selected folder goes (moved or deleted elsewhere), the
// nearest folder above it that is still there is selected and chosen.
class TFolderTree : public QTreeView {
    Q_OBJECT
public:
    // Whether a dropped file may replace the one of its name in the target folder, asked over
    // the tree; by default the user decides in a message box.
    using TReplaceQuestion = std::function<bool(QWidget& tree, const QString& name)>;
    static bool AskUserToReplace(QWidget& tree, const QString& name);

    explicit TFolderTree(QWidget* parent = nullptr, TReplaceQuestion askReplace = AskUserToReplace,
                         const TFolderReader& reader = TFolderReader::Disk());

    // Fills the top level; the tree is empty until then.
    void Activate();
    // Opens the way to a folder and selects it, without raising FolderChosen.
    void ShowFolder(const QString& path);
    // The folder of the selected node; empty when none is selected.
    QString FocusedFolder() const;
    // Reads the children of the selected node again (after a folder was made or removed).
    void RereadFocusedNode();
    // "Refresh": reads every node read so far again. Open nodes stay open, the selection stays.
    void Refresh();

    // Files dropped on a folder of the tree are moved there, or copied when Ctrl is held.
    // For a name the folder holds already, the replace question decides; what fails is
    // reported.
    void DropFiles(const QStringList& paths, const QString& folder, bool copy);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

signals:
    // A folder is to be shown: the user selected or clicked it (also when it is selected
    // already), or the folder selected before went and the tree selected the one above it.
    void FolderChosen(const QString& path);

private:
    // How far below a node SyncChildren reads: its own children only; also the open nodes
    // below (they were hidden, so unwatched, while it was closed); every node read so far.
    enum class TReach { Level, OpenBelow, AllRead };

    TReplaceQuestion askReplace_;
    const TFolderReader& reader_;
    // The folder a drop at the point would go to, or empty when none takes it.
    QString DropFolder(const QPoint& at, const QMimeData* data) const;
    QStandardItem* NewFolderItem(const QString& name, const QString& path) const;
    void LoadChildren(QStandardItem* item);
    // Brings a node's children up to date with its folder, keeping the nodes that are still
    // there as they are (open, read, selected); an unread node only gains or loses its
    // expander. A node that goes with the selection in it hands the selection to its parent.
    void SyncChildren(QStandardItem* item, TReach reach);
    // Whether the selection lies in the node or below it.
    bool HoldsSelection(const QStandardItem* item) const;
    // The node itself, or the nearest node above it whose folder is still there.
    static QStandardItem* NearestExisting(QStandardItem* item);
    // The user chose the node: its folder is shown, or, when it is gone, the tree drops it
    // and the nearest folder above it is shown.
    void ChooseNode(QStandardItem* item);
    // After a reading that took the selected node away: the folder now selected is shown.
    void ReportSelectionMoved();
    // The nodes of a folder (a folder can be reached from two tops, Home and the file system).
    QList<QStandardItem*> NodesOf(const QString& path) const;
    // Watches exactly the open folders and the selected one.
    void UpdateWatches();
    void FoldersChanged();
    void NodeExpanded(const QModelIndex& index);
    void CurrentChanged(const QModelIndex& current);

    QStandardItemModel* model_ = nullptr;
    bool following_ = false;
    // While ShowFolder opens the way, the watches wait until it is open.
    bool opening_ = false;
    bool selectionMoved_ = false;
    QFileSystemWatcher watcher_;
    // A burst of changes (a copy of a tree of folders) gives one re-read per interval.
    QTimer changeTimer_;
    QSet<QString> changed_;
};
