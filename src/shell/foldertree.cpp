/*
 * Shows a folder tree over a QStandardItemModel whose roots come from TreeRoots: home, pictures,
 * the file system and removable mounts. Each item stores its path and a flag telling whether its
 * real children have been read. An unread node holds one placeholder child so it shows an
 * expander, and LoadChildren replaces that placeholder on first expansion. A watcher covers the
 * open, read nodes and the focused folder; changes are batched and passed through SyncChildren,
 * which moves the selection up when its folder disappears and reports the move through
 * FolderChosen. Local files dropped on a folder node are moved, or copied when Ctrl is held.
 */
#include "shell/foldertree.h"

#include "platform/fileops.h"
#include "platform/i18n.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeData>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>
#include <utility>

namespace {

// PathRole holds a node's clean absolute path; LoadedRole tells whether its children are real
// rather than a placeholder.
constexpr int PathRole = Qt::UserRole + 1;
// Changes arriving within this delay are handled together in one batch.
constexpr int ChangeDelayMs = 250;
constexpr int LoadedRole = Qt::UserRole + 2;
const QDir::Filters FolderFilter = QDir::Dirs | QDir::NoDotAndDotDot;

// Whether a path lies in a folder (or is it); both are clean absolute paths.
bool IsInside(const QString& path, const QString& folder) {
    // For the root folder, "/" + "/" would match nothing, so every absolute path counts as inside
    // it.
    if (folder == QLatin1String("/"))
        return path.startsWith(u'/');
    // The appended "/" stops "/home/ann" from counting "/home/anna" as inside it.
    return path == folder || path.startsWith(folder + u'/');
}

} // namespace

QStringList TFolderReader::SubFolders(const QString& path) const {
    // The names are sorted ignoring case; SyncChildren's merge relies on the model's children
    // keeping this order.
    return QDir(path).entryList(FolderFilter, QDir::Name | QDir::IgnoreCase);
}

bool TFolderReader::HasSubFolder(const QString& path) const {
    // Only the first entry is needed, so no full listing is built.
    return QDirIterator(path, FolderFilter).hasNext();
}

const TFolderReader& TFolderReader::Disk() {
    static const TFolderReader disk;
    return disk;
}

QList<TTreeRoot> TreeRoots(const QString& home, const QString& pictures,
                           const QStringList& mountPoints) {
    QList<TTreeRoot> roots;
    roots.append({tr_("Home"), QDir::cleanPath(home)});
    const QString cleanPictures = QDir::cleanPath(pictures);
    // Pictures is left out when it is empty, equal to home, or not a folder. It may still lie
    // inside home, so its folders can appear under both roots.
    if (!pictures.isEmpty() && cleanPictures != roots.front().Path &&
        QFileInfo(cleanPictures).isDir())
        roots.append({tr_("Pictures"), cleanPictures});
    roots.append({tr_("File System"), QStringLiteral("/")});
    // A volume mounted inside the home (or the home itself, or the pictures folder, mounted
    // from elsewhere) is reached through the home already: it is not shown a second time at
    // the top, and neither is a volume mounted twice.
    const auto shown = [&](const QString& path) {
        for (const TTreeRoot& root : roots) {
            // The "/" root is left out of the inside test, or every mount would count as shown; a
            // mount exactly at "/" is still caught by the equality test.
            if (root.Path == path || (root.Path != QLatin1String("/") && IsInside(path, root.Path)))
                return true;
        }
        return false;
    };
    for (const QString& mountPoint : mountPoints) {
        const QString clean = QDir::cleanPath(mountPoint);
        if (shown(clean))
            continue;
        // Only mounts under these bases become roots: "/media/usb" is added as "usb", while a
        // mount under the home is skipped by shown().
        for (const char* base : {"/media/", "/mnt/", "/run/media/"}) {
            if (clean.startsWith(QLatin1String(base))) {
                roots.append({QFileInfo(clean).fileName(), clean});
                break;
            }
        }
    }
    return roots;
}

bool TFolderTree::AskUserToReplace(QWidget& tree, const QString& name) {
    // The question is parented to the top window, and No is the default answer.
    return QMessageBox::question(
               tree.window(), QApplication::applicationDisplayName(),
               tr_("The folder holds a file named \"%1\" already. Replace it?").arg(name),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

TFolderTree::TFolderTree(QWidget* parent, TReplaceQuestion askReplace, const TFolderReader& reader)
    : QTreeView(parent), askReplace_(std::move(askReplace)), reader_(reader),
      model_(new QStandardItemModel(this)) {
    setModel(model_);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setAcceptDrops(true);
    // The tree accepts drops but never starts a drag.
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(true);
    connect(this, &QTreeView::expanded, this, &TFolderTree::NodeExpanded);
    connect(this, &QTreeView::collapsed, this, &TFolderTree::UpdateWatches);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Watches are updated first, so the newly focused folder is watched before
                // CurrentChanged decides whether to report it.
                UpdateWatches();
                CurrentChanged(current);
            });
    // A click on the selected node shows its folder too, should the list show another one.
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { ChooseNode(model_->itemFromIndex(index)); });
    changeTimer_.setSingleShot(true);
    changeTimer_.setInterval(ChangeDelayMs);
    connect(&changeTimer_, &QTimer::timeout, this, &TFolderTree::FoldersChanged);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        // Paths collect in a set and the single-shot timer starts only when idle, so the first
        // change of a burst fixes when the whole batch runs, and each path is handled once.
        changed_.insert(path);
        if (!changeTimer_.isActive())
            changeTimer_.start();
    });
}

void TFolderTree::Activate() {
    // Clearing drops all old nodes, so a later call rebuilds the tree from scratch.
    model_->clear();
    QStringList mountPoints;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            mountPoints.append(volume.rootPath());
    }
    const QList<TTreeRoot> roots =
        TreeRoots(QDir::homePath(),
                  QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), mountPoints);
    for (const TTreeRoot& root : roots)
        model_->appendRow(NewFolderItem(root.Name, root.Path));
}

QStandardItem* TFolderTree::NewFolderItem(const QString& name, const QString& path) const {
    static const QFileIconProvider icons;
    auto* item = new QStandardItem(icons.icon(QFileIconProvider::Folder), name);
    item->setData(path, PathRole);
    item->setData(false, LoadedRole);
    // A placeholder child gives the node its expander until the real children are read.
    if (reader_.HasSubFolder(path))
        item->appendRow(new QStandardItem);
    return item;
}

void TFolderTree::LoadChildren(QStandardItem* item) {
    if (item->data(LoadedRole).toBool())
        return;
    // This removes the placeholder before the real children go in.
    item->removeRows(0, item->rowCount());
    const QDir dir(item->data(PathRole).toString());
    for (const QString& name : reader_.SubFolders(dir.path()))
        item->appendRow(NewFolderItem(name, dir.filePath(name)));
    item->setData(true, LoadedRole);
}

void TFolderTree::SyncChildren(QStandardItem* item, TReach reach) {
    const QString path = item->data(PathRole).toString();
    // For an unread node only the expander is kept right: a placeholder is added when a subfolder
    // has appeared and removed when none remain.
    if (!item->data(LoadedRole).toBool()) {
        const bool hasSubFolder = reader_.HasSubFolder(path);
        if (hasSubFolder && item->rowCount() == 0)
            item->appendRow(new QStandardItem);
        else if (!hasSubFolder && item->rowCount() > 0)
            item->removeRows(0, item->rowCount());
        return;
    }
    const QDir dir(path);
    const QStringList names = reader_.SubFolders(path);
    const auto nameOf = [item](int row) {
        return QFileInfo(item->child(row)->data(PathRole).toString()).fileName();
    };
    // The selection may sit on a node that goes: that is no choice of the user's.
    const bool wasFollowing = std::exchange(following_, true);
    // Going backwards keeps the rows not yet visited at their numbers while rows are removed.
    for (int row = item->rowCount() - 1; row >= 0; --row) {
        if (names.contains(nameOf(row)))
            continue;
        // Left to itself, the view would pass the selection to a sibling, which is no nearer
        // to the folder that went than any other.
        if (HoldsSelection(item->child(row))) {
            setCurrentIndex(item->index());
            // The flag lets ReportSelectionMoved later emit FolderChosen once for the new
            // selection.
            selectionMoved_ = true;
        }
        item->removeRow(row);
    }
    // What is left is in the same order as the names, so the new ones go in between.
    int row = 0;
    for (const QString& name : names) {
        // Both sequences are sorted the same way, so a match at row is an existing child and
        // anything else is inserted there. With children a, c and names a, b, c: a matches, b is
        // inserted at row 1, and c then matches at row 2.
        if (row < item->rowCount() && nameOf(row) == name) {
            QStandardItem* child = item->child(row);
            const bool read = child->data(LoadedRole).toBool();
            // Unread children are always synced, which only fixes their expander. A read child is
            // descended only with AllRead, or with OpenBelow when it is expanded; Level never
            // descends into read children.
            if (!read || reach == TReach::AllRead ||
                (reach == TReach::OpenBelow && isExpanded(child->index())))
                SyncChildren(child, read ? reach : TReach::Level);
        } else {
            item->insertRow(row, NewFolderItem(name, dir.filePath(name)));
        }
        ++row;
    }
    following_ = wasFollowing;
}

bool TFolderTree::HoldsSelection(const QStandardItem* item) const {
    // Walking up from the current index makes this true when the item is current or an ancestor of
    // it.
    for (QModelIndex at = currentIndex(); at.isValid(); at = at.parent()) {
        if (at == item->index())
            return true;
    }
    return false;
}

QStandardItem* TFolderTree::NearestExisting(QStandardItem* item) {
    // The walk stops at a top-level node even when its folder is missing.
    while (item->parent() && !QFileInfo(item->data(PathRole).toString()).isDir())
        item = item->parent();
    return item;
}

void TFolderTree::ReportSelectionMoved() {
    // Clearing the flag here means each move is reported only once.
    if (std::exchange(selectionMoved_, false))
        emit FolderChosen(FocusedFolder());
}

QList<QStandardItem*> TFolderTree::NodesOf(const QString& path) const {
    QList<QStandardItem*> found;
    QList<QStandardItem*> pending;
    for (int row = 0; row < model_->rowCount(); ++row)
        pending.append(model_->item(row));
    while (!pending.isEmpty()) {
        QStandardItem* item = pending.takeLast();
        const QString itemPath = item->data(PathRole).toString();
        if (itemPath == path)
            found.append(item);
        // Only read nodes whose path contains the target are searched further. The path can match
        // several nodes, for example under both Home and Pictures.
        if (item->data(LoadedRole).toBool() && IsInside(path, itemPath)) {
            for (int row = 0; row < item->rowCount(); ++row)
                pending.append(item->child(row));
        }
    }
    return found;
}

void TFolderTree::UpdateWatches() {
    QSet<QString> wanted;
    QList<QStandardItem*> pending;
    for (int row = 0; row < model_->rowCount(); ++row)
        pending.append(model_->item(row));
    while (!pending.isEmpty()) {
        QStandardItem* item = pending.takeLast();
        // A closed or unread node is skipped together with its subtree.
        if (!item->data(LoadedRole).toBool() || !isExpanded(item->index()))
            continue;
        wanted.insert(item->data(PathRole).toString());
        for (int row = 0; row < item->rowCount(); ++row)
            pending.append(item->child(row));
    }
    if (const QString current = FocusedFolder(); !current.isEmpty())
        wanted.insert(current);
    const QStringList watched = watcher_.directories();
    QStringList gone;
    // Only differences are applied: watches no longer wanted are removed, new paths are added, and
    // existing watches stay untouched.
    for (const QString& path : watched) {
        if (!wanted.contains(path))
            gone.append(path);
    }
    if (!gone.isEmpty())
        watcher_.removePaths(gone);
    for (const QString& path : watched)
        wanted.remove(path);
    if (!wanted.isEmpty())
        watcher_.addPaths(QStringList(wanted.begin(), wanted.end()));
}

void TFolderTree::FoldersChanged() {
    // Taking and emptying the set in one step lets changes that arrive during handling start a new
    // batch.
    const QSet<QString> changed = std::exchange(changed_, {});
    for (const QString& path : changed) {
        // A folder that went is taken out by a reading of the folder above it, which is not
        // watched when it is closed.
        for (QStandardItem* item : NodesOf(path))
            SyncChildren(NearestExisting(item), TReach::Level);
    }
    // The order matters: the tree is synced, then the watches are updated, then any selection move
    // is reported.
    UpdateWatches();
    ReportSelectionMoved();
}

void TFolderTree::NodeExpanded(const QModelIndex& index) {
    if (QStandardItem* item = model_->itemFromIndex(index)) {
        // A read node was not watched while closed, so it is synced on expansion; OpenBelow also
        // resyncs the open nodes below it.
        if (item->data(LoadedRole).toBool())
            SyncChildren(item, TReach::OpenBelow);
        else
            LoadChildren(item);
    }
    // During ShowFolder's expansions, updating watches and reporting wait until the end.
    if (opening_)
        return;
    UpdateWatches();
    ReportSelectionMoved();
}

void TFolderTree::CurrentChanged(const QModelIndex& current) {
    if (following_ || !current.isValid())
        return;
    ChooseNode(model_->itemFromIndex(current));
}

void TFolderTree::ChooseNode(QStandardItem* item) {
    if (!item)
        return;
    // When the chosen node's folder is gone, nothing is emitted for it. Its nearest existing
    // ancestor is synced instead, which removes the node, moves the selection up and reports that
    // move.
    if (QStandardItem* existing = NearestExisting(item); existing != item) {
        SyncChildren(existing, TReach::Level);
        UpdateWatches();
        ReportSelectionMoved();
        return;
    }
    emit FolderChosen(item->data(PathRole).toString());
}

void TFolderTree::ShowFolder(const QString& path) {
    const QString target = QDir::cleanPath(path);
    QStandardItem* best = nullptr;
    for (int row = 0; row < model_->rowCount(); ++row) {
        QStandardItem* root = model_->item(row);
        const QString rootPath = root->data(PathRole).toString();
        // The root with the longest containing path wins, so "/home/ann/Pictures/x" opens under
        // Pictures rather than Home or File System.
        if (IsInside(target, rootPath) &&
            (!best || rootPath.size() > best->data(PathRole).toString().size()))
            best = root;
    }
    if (!best)
        return;

    const QString rootPath = best->data(PathRole).toString();
    // With root "/home/ann" and target "/home/ann/a/b" the steps are "a" and "b"; with root "/"
    // the leading "/" gives an empty part, which is skipped.
    const QStringList steps = target.mid(rootPath.size()).split(u'/', Qt::SkipEmptyParts);
    QStandardItem* node = best;
    for (const QString& step : steps) {
        // A node read before and closed since was not watched: what it holds may have changed.
        if (!node->data(LoadedRole).toBool())
            LoadChildren(node);
        else if (!isExpanded(node->index()))
            SyncChildren(node, TReach::Level);
        QStandardItem* next = nullptr;
        for (int row = 0; row < node->rowCount() && !next; ++row) {
            if (QFileInfo(node->child(row)->data(PathRole).toString()).fileName() == step)
                next = node->child(row);
        }
        // A missing step ends the walk at the deepest node that exists.
        if (!next)
            break;
        node = next;
    }

    // following_ keeps the selection made below from being reported as a user choice.
    following_ = true;
    opening_ = true;
    // Opened from the top down, each node is read once: a node opened below a closed one
    // would be read again, with all that is open below it, when the closed one opens.
    QList<QStandardItem*> way;
    // Ancestors are collected from the top down.
    for (QStandardItem* up = node->parent(); up; up = up->parent())
        way.prepend(up);
    for (QStandardItem* up : std::as_const(way))
        expand(up->index());
    opening_ = false;
    setCurrentIndex(node->index());
    scrollTo(node->index());
    following_ = false;
    UpdateWatches();
    // A reading on the way may have taken the selection from a folder that went.
    selectionMoved_ = false;
}

QString TFolderTree::FocusedFolder() const {
    // The result is empty when there is no current node.
    return currentIndex().data(PathRole).toString();
}

void TFolderTree::RereadFocusedNode() {
    QStandardItem* item = model_->itemFromIndex(currentIndex());
    if (!item)
        return;
    if (item->data(LoadedRole).toBool())
        SyncChildren(item, TReach::Level);
    else
        LoadChildren(item);
    UpdateWatches();
    ReportSelectionMoved();
}

void TFolderTree::Refresh() {
    for (int row = 0; row < model_->rowCount(); ++row)
        SyncChildren(model_->item(row), TReach::AllRead);
    UpdateWatches();
    ReportSelectionMoved();
}

QString TFolderTree::DropFolder(const QPoint& at, const QMimeData* data) const {
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls()) {
        // A single non-local URL refuses the whole drop.
        if (!url.isLocalFile())
            return {};
    }
    const QString folder = indexAt(at).data(PathRole).toString();
    // The node under the cursor must be an existing folder; an empty area or a placeholder yields
    // an empty string.
    return QFileInfo(folder).isDir() ? folder : QString();
}

void TFolderTree::dragEnterEvent(QDragEnterEvent* event) {
    // Any URL drag is accepted on entry so that move events follow; each position is judged in
    // dragMoveEvent.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFolderTree::dragMoveEvent(QDragMoveEvent* event) {
    // The base handler runs first, then this handler's own verdict replaces its result.
    QTreeView::dragMoveEvent(event);
    if (DropFolder(event->position().toPoint(), event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction((event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction
                                                                    : Qt::MoveAction);
    event->accept();
}

void TFolderTree::dropEvent(QDropEvent* event) {
    const QString folder = DropFolder(event->position().toPoint(), event->mimeData());
    if (folder.isEmpty()) {
        event->ignore();
        return;
    }
    const bool copy = event->modifiers() & Qt::ControlModifier;
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        paths.append(url.toLocalFile());
    // The drag's source must not remove anything itself: the files are moved here.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    DropFiles(paths, folder, copy);
}

void TFolderTree::DropFiles(const QStringList& paths, const QString& folder, bool copy) {
    const QStringList failures = TransferFiles(
        paths, folder, copy, [this](const QString& name) { return askReplace_(*this, name); });
    if (!failures.isEmpty())
        QMessageBox::warning(window(), QApplication::applicationDisplayName(),
                             failures.join(u'\n'));
}
