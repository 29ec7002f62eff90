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

// The folder tree beside the picture list: folders only (no files, no hidden folders), read
// one level at a time as nodes are opened. It follows the list: when the list shows another
// folder, the tree opens the way to it and selects it. It follows the file system too: the
// open folders and the selected one are watched, so a folder made or removed by another
// program shows at once, and opening a node reads it again.
class TFolderTree : public QTreeView {
    Q_OBJECT
public:
    // Whether a dropped file may replace the one of its name in the target folder, asked over
    // the tree; by default the user decides in a message box.
    using TReplaceQuestion = std::function<bool(QWidget& tree, const QString& name)>;
    static bool AskUserToReplace(QWidget& tree, const QString& name);

    explicit TFolderTree(QWidget* parent = nullptr, TReplaceQuestion askReplace = AskUserToReplace);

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
    // The user chose a folder in the tree.
    void FolderChosen(const QString& path);

private:
    TReplaceQuestion askReplace_;
    // The folder a drop at the point would go to, or empty when none takes it.
    QString DropFolder(const QPoint& at, const QMimeData* data) const;
    QStandardItem* NewFolderItem(const QString& name, const QString& path) const;
    void LoadChildren(QStandardItem* item);
    // Brings a node's children up to date with its folder, keeping the nodes that are still
    // there as they are (open, read, selected); an unread node only gains or loses its
    // expander.
    void SyncChildren(QStandardItem* item);
    // The nodes of a folder (a folder can be reached from two tops, Home and the file system).
    QList<QStandardItem*> NodesOf(const QString& path) const;
    // Watches exactly the open folders and the selected one.
    void UpdateWatches();
    void FoldersChanged();
    void NodeExpanded(const QModelIndex& index);
    void CurrentChanged(const QModelIndex& current);

    QStandardItemModel* model_ = nullptr;
    bool following_ = false;
    QFileSystemWatcher watcher_;
    // A burst of changes (a copy of a tree of folders) gives one re-read per interval.
    QTimer changeTimer_;
    QSet<QString> changed_;
};
