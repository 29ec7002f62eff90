#pragma once

#include <QList>
#include <QString>
#include <QTreeView>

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
// folder, the tree opens the way to it and selects it.
class TFolderTree : public QTreeView {
    Q_OBJECT
public:
    explicit TFolderTree(QWidget* parent = nullptr);

    // Fills the top level; the tree is empty until then.
    void Activate();
    // Opens the way to a folder and selects it, without raising FolderChosen.
    void ShowFolder(const QString& path);
    // The folder of the selected node; empty when none is selected.
    QString FocusedFolder() const;
    // Reads the children of the selected node again (after a folder was made or removed).
    void RereadFocusedNode();

signals:
    // The user chose a folder in the tree.
    void FolderChosen(const QString& path);

private:
    QStandardItem* NewFolderItem(const QString& name, const QString& path) const;
    void LoadChildren(QStandardItem* item);
    void NodeExpanded(const QModelIndex& index);
    void CurrentChanged(const QModelIndex& current);

    QStandardItemModel* model_;
    bool following_ = false;
};
