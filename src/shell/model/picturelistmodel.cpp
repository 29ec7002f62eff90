/*
 * A table model of the picture files in one folder, with a tick per row, sorting by name, size,
 * type or modification time, renaming, drag data, and thumbnails fetched on demand from a
 * thumbnail manager. BrowseTo lists a new folder in one directory pass, sorts it and resets the
 * model. Rebuild re-lists the same folder and keeps ticks and unchanged thumbnails. Reread,
 * started by the file-system watcher through a single-shot timer, removes and inserts only the
 * rows that changed. items_ is kept in sort order and rowOfName_ maps each name to its row, so
 * every step that moves rows calls reindex. The free functions at the end build the status text
 * and move ticks between the model and the print list.
 */
#include "shell/model/picturelistmodel.h"

#include "platform/filenames.h"
#include "platform/i18n.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeData>
#include <QMimeDatabase>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <numeric>
#include <sys/stat.h>
#include <utility>

namespace {

// A burst of changes (a copy of many files) gives one re-read per interval, not one per file.
constexpr int RereadDelayMs = 250;

// Lower-cases the letters A to Z only, as the list filter compares extensions.
QByteArray asciiLower(QByteArray text) {
    // Only ASCII letters change, so bytes of other encodings pass through: ".JPG" becomes ".jpg".
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

template <typename T> int compareNumbers(T a, T b) {
    // Gives -1, 0 or 1, the three-way result the comparers below return.
    return a < b ? -1 : (a > b ? 1 : 0);
}

QCollator makeNameCollator() {
    // The C locale has no collation of its own and would compare code points, putting "img10"
    // before "img9"; English rules serve there.
    const QLocale locale =
        QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    // Numeric mode sorts "img9" before "img10". Case is ignored, so "A.jpg" and "a.jpg" compare
    // equal and compare() breaks the tie by code points.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

const QCollator& nameCollator() {
    // Built once on first use; the locale in force at that moment is used for the rest of the run.
    static const QCollator collator = makeNameCollator();
    return collator;
}

} // namespace

TPictureListModel::TPictureListModel(QObject* parent) : QAbstractTableModel(parent) {
    rereadTimer_.setSingleShot(true);
    rereadTimer_.setInterval(RereadDelayMs);
    connect(&rereadTimer_, &QTimer::timeout, this, &TPictureListModel::Reread);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        // The first change starts the single-shot timer and later changes do not restart it, so
        // the re-read comes 250 ms after the first change of a burst.
        if (!rereadTimer_.isActive())
            rereadTimer_.start();
    });
    // Thumbnail results come back by name and are matched to rows through rowOfName_.
    connect(&thumbs_, &TThumbnailManager::thumbnailReady, this,
            &TPictureListModel::thumbnailArrived);
    connect(&thumbs_, &TThumbnailManager::thumbnailFailed, this,
            &TPictureListModel::thumbnailFailed);
    connect(&thumbs_, &TThumbnailManager::thumbnailsReset, this,
            &TPictureListModel::thumbnailsReset);
}

TPictureListModel::~TPictureListModel() = default;

// One pass over the directory; only the entries whose names pass the filter are looked at
// further, with one stat each. Nothing reads the pictures themselves.
QList<TPictureListModel::Item> TPictureListModel::listFolder(int& leftOut) const {
    QList<Item> items;
    // A folder that cannot be opened gives an empty list with leftOut 0.
    leftOut = 0;
    DIR* dir = opendir(QFile::encodeName(folder_).constData());
    if (!dir)
        return items;
    // The filter's extensions are compared as UTF-8 bytes against the name's last dot and what
    // follows it, lower-cased.
    QSet<QByteArray> extensions;
    for (const QString& e : ListFilterExtensions())
        extensions.insert(e.toUtf8());
    // fstatat looks each entry up relative to the open directory, without building a full path.
    const int fd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        // Hidden files (and "." and "..") are not shown, as in a file manager.
        if (entry->d_name[0] == '.' || entry->d_type == DT_DIR)
            continue;
        // The last dot decides, so "a.b.JPG" is judged by ".JPG"; a name with no dot is skipped.
        const char* dot = std::strrchr(entry->d_name, '.');
        if (!dot || !extensions.contains(asciiLower(QByteArray(dot))))
            continue;
        struct stat st;
        // Flag 0 follows symbolic links, so a link to a regular file is listed. An entry whose
        // d_type is unknown also reaches this test, and S_ISREG decides for it.
        if (fstatat(fd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        // Qt turns a name that is not valid UTF-8 into a string that names no file: such a
        // picture could be shown but never read, so it is counted and left out.
        if (!FileNameRoundTrips(QByteArray(entry->d_name))) {
            ++leftOut;
            continue;
        }
        Item item;
        item.name = QFile::decodeName(entry->d_name);
        item.size = st.st_size;
        // Milliseconds since the epoch, with the nanoseconds truncated: 12 s and 345678901 ns give
        // 12345.
        item.modifiedMs = int64_t{st.st_mtim.tv_sec} * 1000 + st.st_mtim.tv_nsec / 1000000;
        items.append(std::move(item));
    }
    closedir(dir);
    return items;
}

bool TPictureListModel::BrowseTo(const QString& folder) {
    if (folder.isEmpty())
        return false;
    // A relative path is taken from the working folder and cleaned, so "/a/b/../c/" and "/a/c" are
    // the same root.
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!QFileInfo(clean).isDir())
        return false;
    // Browsing to the folder already shown goes through Rebuild, which keeps ticks, instead of
    // resetting the model.
    if (clean == folder_) {
        Rebuild();
        return true;
    }
    // rootChanging is sent only when some folder was shown before.
    if (!folder_.isEmpty())
        emit rootChanging();
    beginResetModel();
    folder_ = clean;
    items_ = listFolder(leftOut_);
    sortItems(items_);
    // reindex runs inside the reset, so rowOfName_ already matches items_ when views react to
    // endResetModel.
    reindex();
    endResetModel();
    watch(folder_);
    emit rootChanged(folder_);
    // The thumbnail manager gets every listed name with its size and time.
    handOverToThumbnails();
    emit enumFinished();
    return true;
}

bool TPictureListModel::LeaveGoneFolder() {
    // Returns false while the shown folder still exists or no folder is shown.
    if (folder_.isEmpty() || QFileInfo(folder_).isDir())
        return false;
    QString above = folder_;
    // The loop climbs one parent at a time until one exists, stopping at "/": "/a/b/c" with only
    // "/a" left browses "/a".
    do
        above = QFileInfo(above).path();
    while (!QFileInfo(above).isDir() && above != QLatin1String("/"));
    BrowseTo(above);
    return true;
}

void TPictureListModel::Rebuild() {
    // If the folder has vanished, LeaveGoneFolder has already browsed upward and nothing more is
    // done here.
    if (folder_.isEmpty() || LeaveGoneFolder())
        return;
    // A pending watcher re-read is dropped, because this listing covers it.
    rereadTimer_.stop();
    QList<Item> fresh = listFolder(leftOut_);
    // Each file listed again takes the tick of its old row. Its thumbnail or error is kept only
    // when size and time are unchanged, so an edited picture gets a new thumbnail.
    for (Item& item : fresh) {
        const int old = rowOfName_.value(item.name, -1);
        if (old < 0)
            continue;
        const Item& before = items_[old];
        item.ticked = before.ticked;
        if (before.size == item.size && before.modifiedMs == item.modifiedMs) {
            item.thumbnail = before.thumbnail;
            item.thumbnailError = before.thumbnailError;
        }
    }
    sortItems(fresh);
    beginResetModel();
    items_ = std::move(fresh);
    reindex();
    endResetModel();
    watch(folder_);
    handOverToThumbnails();
    emit enumFinished();
}

void TPictureListModel::Reread() {
    if (folder_.isEmpty() || LeaveGoneFolder())
        return;
    rereadTimer_.stop();
    int leftOut = 0;
    QList<Item> fresh = listFolder(leftOut);
    // leftOut_ is replaced and compared in one step. A change in that count alone still leads to
    // enumFinished, so the status text follows it.
    const bool leftOutChanged = std::exchange(leftOut_, leftOut) != leftOut;
    QSet<QString> changedTicked;
    // Rows whose file is gone or changed are removed first, and their ticks are remembered by
    // name.
    const bool changed = removeChangedItems(fresh, changedTicked);

    QSet<QString> present;
    // After the removal, items_ holds only unchanged files, so any fresh name not among them is
    // new or changed.
    for (const Item& item : std::as_const(items_))
        present.insert(item.name);
    QList<Item> added;
    for (Item& item : fresh) {
        if (present.contains(item.name))
            continue;
        // A changed file comes back ticked if it was ticked before; a new file starts unticked.
        item.ticked = changedTicked.contains(item.name);
        added.append(std::move(item));
    }
    watch(folder_);
    // A change that leaves the list as it was (a file that is not a picture, the album
    // written into the folder) is no new listing: it must not put ticks back.
    if (!changed && added.isEmpty() && !leftOutChanged)
        return;
    // added is sorted on its own, so mergeNewcomers can walk both sorted lists once.
    sortItems(added);
    mergeNewcomers(added);
    reindex();
    handOverToThumbnails();
    emit enumFinished();
}

// Items gone or changed leave, one removal per run of neighbours; a changed file comes back
// at its new place with its tick (changedTicked).
bool TPictureListModel::removeChangedItems(const QList<Item>& fresh, QSet<QString>& changedTicked) {
    QHash<QString, const Item*> freshByName;
    freshByName.reserve(fresh.size());
    // Pointers into fresh, which stays unchanged while this method runs, give one lookup per row.
    for (const Item& item : fresh)
        freshByName.insert(item.name, &item);
    const auto stays = [&](const Item& item) {
        const Item* now = freshByName.value(item.name);
        return now && now->size == item.size && now->modifiedMs == item.modifiedMs;
    };
    bool changed = false;
    // Rows are walked from the end, so removing a run never shifts rows still to be checked.
    for (int row = static_cast<int>(items_.size()) - 1; row >= 0; --row) {
        if (stays(items_[row]))
            continue;
        const int last = row;
        // The run grows backwards over neighbours that also leave: rows 3, 4 and 5 gone give one
        // removal of rows 3 to 5.
        while (row > 0 && !stays(items_[row - 1]))
            --row;
        for (int r = row; r <= last; ++r) {
            if (items_[r].ticked)
                changedTicked.insert(items_[r].name);
        }
        changed = true;
        beginRemoveRows({}, row, last);
        items_.remove(row, last - row + 1);
        endRemoveRows();
    }
    return changed;
}

// Merges the sorted newcomers into the sorted list, one insertion per run of neighbours.
void TPictureListModel::mergeNewcomers(QList<Item>& added) {
    int at = 0;
    for (qsizetype i = 0; i < added.size();) {
        // at moves past every existing row that does not sort after the newcomer, so a newcomer
        // that sorts equal to existing items goes after them.
        while (at < items_.size() && !less(added[i], items_[at]))
            ++at;
        qsizetype end = i + 1;
        // Following newcomers join the same insertion while they also sort before items_[at], or
        // while at is the end: newcomers b and c before an existing d go in together.
        while (end < added.size() && (at == items_.size() || less(added[end], items_[at])))
            ++end;
        beginInsertRows({}, at, at + static_cast<int>(end - i) - 1);
        // Empty items are inserted and then filled by move, all inside one begin and end pair.
        items_.insert(at, end - i, Item{});
        for (qsizetype k = i; k < end; ++k)
            items_[at + (k - i)] = std::move(added[k]);
        endInsertRows();
        // at skips the inserted rows. Because added is sorted, the next newcomer's place is never
        // before at.
        at += static_cast<int>(end - i);
        i = end;
    }
}

void TPictureListModel::watch(const QString& folder) {
    const QStringList watched = watcher_.directories();
    // Nothing is done when this folder is already the only one watched.
    if (watched.size() == 1 && watched.first() == folder)
        return;
    if (!watched.isEmpty())
        watcher_.removePaths(watched);
    if (QFileInfo(folder).isDir()) // a folder deleted meanwhile cannot be watched
        watcher_.addPath(folder);
}

void TPictureListModel::reindex() {
    // Names are unique within one folder, so each name maps to one row.
    rowOfName_.clear();
    rowOfName_.reserve(items_.size());
    for (int row = 0; row < items_.size(); ++row)
        rowOfName_.insert(items_[row].name, row);
}

void TPictureListModel::handOverToThumbnails() {
    QList<TThumbFile> files;
    files.reserve(items_.size());
    for (const Item& item : std::as_const(items_))
        files.append({item.name, item.size, item.modifiedMs});
    thumbs_.SetFolder(folder_, files);
}

template <typename ByType, typename ByName>
int TPictureListModel::compare(const Item& a, const Item& b, ByType byType, ByName byName) const {
    // A list without a chosen sort shows its names in order, as a file manager does; the
    // directory's own order means nothing to the user on Linux file systems.
    if (sortDir_ == sdNone) {
        // Without a chosen sort, names compare by collation and then by code points, so "A.jpg"
        // and "a.jpg" still get a fixed order.
        const int c = byName();
        return c != 0 ? c : QString::compare(a.name, b.name);
    }
    int c = 0;
    switch (sortColumn_) {
    case SizeColumn:
        c = compareNumbers(a.size, b.size);
        break;
    case TypeColumn:
        c = byType();
        break;
    case ModifiedColumn:
        c = compareNumbers(a.modifiedMs, b.modifiedMs);
        break;
    // The name column, like any other column not listed, gets c 0 here and sorts by name alone.
    default:
        break;
    }
    // Ties on size, type or time are broken by name, then by code points.
    if (c == 0)
        c = byName();
    if (c == 0)
        c = QString::compare(a.name, b.name);
    // Descending order negates the whole result, tie-breakers included, so files of equal size
    // also list their names backwards.
    return sortDir_ == sdDescending ? -c : c;
}

bool TPictureListModel::less(const Item& a, const Item& b) const {
    // Used for single pairs in mergeNewcomers; it calls the collator directly because there are no
    // precomputed keys here.
    return compare(
               a, b, [&] { return nameCollator().compare(typeName(a.name), typeName(b.name)); },
               [&] { return nameCollator().compare(a.name, b.name); }) < 0;
}

// Sorting compares each item many times, so the collation keys of the names and the rank of
// each item's type among the folder's few types are worked out once per item.
QList<int> TPictureListModel::sortedOrder(const QList<Item>& items) const {
    QList<int> order(items.size());
    // Indices are sorted instead of items, so the keys and ranks worked out per index stay aligned
    // with them.
    std::iota(order.begin(), order.end(), 0);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(items.size());
    for (const Item& item : items)
        keys.push_back(nameCollator().sortKey(item.name));
    std::vector<int> typeRank;
    // Type ranks are built only for a sort by type: types X, Y, X with X collating before Y give
    // ranks 0, 1, 0.
    if (sortColumn_ == TypeColumn) {
        QStringList types;
        typeRank.reserve(items.size());
        for (const Item& item : items)
            types.append(typeName(item.name));
        QStringList distinct = types;
        distinct.removeDuplicates();
        std::sort(distinct.begin(), distinct.end(), [](const QString& x, const QString& y) {
            return nameCollator().compare(x, y) < 0;
        });
        for (const QString& type : std::as_const(types))
            typeRank.push_back(static_cast<int>(distinct.indexOf(type)));
    }
    // typeRank is empty unless the sort column is Type, and compare calls byType only for that
    // column with a direction set, so an empty typeRank is never read.
    std::sort(order.begin(), order.end(), [&](int x, int y) {
        return compare(
                   items[x], items[y], [&] { return compareNumbers(typeRank[x], typeRank[y]); },
                   [&] { return keys[x].compare(keys[y]); }) < 0;
    });
    return order;
}

void TPictureListModel::sortItems(QList<Item>& items) const {
    const QList<int> order = sortedOrder(items);
    QList<Item> sorted;
    sorted.reserve(items.size());
    // Items are moved out in the new order, and the emptied input is then replaced.
    for (const int from : order)
        sorted.append(std::move(items[from]));
    items = std::move(sorted);
}

void TPictureListModel::applySort() {
    // A layout change keeps the views' persistent indexes, so selection and focus follow the items
    // to their new rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QList<int> order = sortedOrder(items_);
    QList<int> newRow(order.size());
    QList<Item> sorted;
    sorted.reserve(items_.size());
    for (int i = 0; i < order.size(); ++i) {
        // newRow maps each old row to its new one: order [2, 0, 1] gives newRow [1, 2, 0].
        newRow[order[i]] = i;
        sorted.append(std::move(items_[order[i]]));
    }
    items_ = std::move(sorted);
    // reindex runs before the persistent indexes are moved, so rowOfName_ already matches the new
    // order.
    reindex();
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(this->index(newRow[index.row()], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TPictureListModel::SetSort(int column, TSortDirection direction) {
    if (column < 0 || column >= ColumnCount)
        return;
    sortColumn_ = column;
    sortDir_ = direction;
    applySort();
    emit sortEnded();
}

void TPictureListModel::SortByColumn(int column) {
    if (column < 0 || column >= ColumnCount)
        return;
    // Choosing a column keeps the direction in force, and starts ascending when none is set; it
    // never reverses the direction.
    SetSort(column, sortDir_ == sdNone ? sdAscending : sortDir_);
}

void TPictureListModel::SetSortDirection(TSortDirection direction) {
    // SortInUse gives the column and direction actually in force; the list is sorted again only
    // when the direction differs.
    const TSortInUse inUse = SortInUse(sortColumn_, sortDir_);
    if (direction != inUse.Direction)
        SetSort(inUse.Column, direction);
}

void TPictureListModel::sort(int column, Qt::SortOrder order) {
    // Qt's own sort call maps to ascending or descending, never to no sort.
    SetSort(column, order == Qt::AscendingOrder ? sdAscending : sdDescending);
}

QString TPictureListModel::FullPath(int row) const {
    // The root needs no extra slash: "/" with "a.jpg" gives "/a.jpg", while "/p" gives "/p/a.jpg".
    return folder_ == QStringLiteral("/") ? folder_ + items_[row].name
                                          : folder_ + u'/' + items_[row].name;
}

QString TPictureListModel::Extension(int row) const {
    return FileExtension(items_[row].name);
}

QDateTime TPictureListModel::Modified(int row) const {
    return QDateTime::fromMSecsSinceEpoch(items_[row].modifiedMs);
}

// The type as the desktop's file types describe it, found from the extension alone so that no
// file is opened; looked up once per extension.
QString TPictureListModel::typeName(const QString& name) const {
    // Listed names always have an extension (the list filters by it).
    const QString extension = LowerExtension(name).mid(1);
    // Cached by lower-cased extension, so ".JPG" and ".jpg" share one lookup.
    auto it = typeNames_.find(extension);
    if (it == typeNames_.end()) {
        QString text =
            QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).comment();
        // With no description from the database, the extension names the type: "xyz" gives "XYZ
        // File".
        if (text.isEmpty())
            text = tr_("%1 File").arg(extension.toUpper());
        it = typeNames_.insert(extension, text);
    }
    return it.value();
}

QString TPictureListModel::TypeName(int row) const {
    return typeName(items_[row].name);
}

int TPictureListModel::IndexOfPath(const QString& path) const {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return -1;
    // The name part is looked up and then the full path is checked, so a file of the same name in
    // another folder gives -1.
    const int row = rowOfName_.value(path.mid(slash + 1), -1);
    return row >= 0 && FullPath(row) == path ? row : -1;
}

int64_t TPictureListModel::TotalSize() const {
    int64_t total = 0;
    for (const Item& item : items_)
        total += item.size;
    return total;
}

void TPictureListModel::SetTicked(int row, bool ticked) {
    // Out-of-range rows and unchanged ticks send no signal.
    if (row < 0 || row >= items_.size() || items_[row].ticked == ticked)
        return;
    items_[row].ticked = ticked;
    const QModelIndex at = index(row, NameColumn);
    emit dataChanged(at, at, {Qt::CheckStateRole});
}

void TPictureListModel::SetTicks(const std::function<bool(int row)>& ticked) {
    // Every row is overwritten, even when unchanged, and one range signal covers them all.
    for (int row = 0; row < items_.size(); ++row)
        items_[row].ticked = ticked(row);
    if (!items_.isEmpty())
        emit dataChanged(index(0, NameColumn), index(ItemCount() - 1, NameColumn),
                         {Qt::CheckStateRole});
}

void TPictureListModel::thumbnailArrived(const QString& name, const QImage& image) {
    // A result for a name that is no longer listed is dropped.
    const int row = rowOfName_.value(name, -1);
    if (row < 0)
        return;
    items_[row].thumbnail = image;
    const QModelIndex at = index(row, NameColumn);
    emit dataChanged(at, at, {ThumbnailRole});
}

void TPictureListModel::thumbnailFailed(const QString& name, const QString& error) {
    const int row = rowOfName_.value(name, -1);
    if (row < 0)
        return;
    items_[row].thumbnailError = error;
    const QModelIndex at = index(row, NameColumn);
    emit dataChanged(at, at, {ThumbnailFailedRole, ThumbnailErrorRole});
}

void TPictureListModel::thumbnailsReset() {
    // Every thumbnail and error is cleared; the next read of ThumbnailRole requests each again.
    for (Item& item : items_) {
        item.thumbnail = QImage();
        item.thumbnailError.clear();
    }
    if (!items_.isEmpty())
        emit dataChanged(index(0, NameColumn), index(ItemCount() - 1, NameColumn), {ThumbnailRole});
}

int TPictureListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent has no rows.
    return parent.isValid() ? 0 : ItemCount();
}

int TPictureListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TPictureListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= items_.size())
        return {};
    const int row = index.row();
    const Item& item = items_[row];
    switch (role) {
    case Qt::EditRole:
        // Editing starts from the stored name, while the display shows it through OneLineName.
        return index.column() == NameColumn ? QVariant(item.name) : QVariant();
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return OneLineName(item.name);
        case SizeColumn:
            // One decimal, in units of 1024.
            return QLocale().formattedDataSize(item.size, 1, QLocale::DataSizeTraditionalFormat);
        case TypeColumn:
            return TypeName(row);
        case ModifiedColumn:
            return QLocale().toString(Modified(row), QLocale::ShortFormat);
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::CheckStateRole:
        if (index.column() == NameColumn)
            return item.ticked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ToolTipRole:
        return index.column() == NameColumn ? QVariant(item.name) : QVariant();
    case ThumbnailFailedRole:
        return !item.thumbnailError.isEmpty();
    case ThumbnailErrorRole:
        return item.thumbnailError;
    case ThumbnailRole:
        if (item.thumbnail.isNull()) {
            // A missing thumbnail is requested while it is being drawn, unless it has already
            // failed; the view gets nothing until thumbnailArrived fills it in.
            if (item.thumbnailError.isEmpty())
                thumbs_.Request(item.name);
            return {};
        }
        return item.thumbnail;
    case FilePathRole:
        return FullPath(row);
    case FileSizeRole:
        return qint64{item.size};
    default:
        return {};
    }
}

bool TPictureListModel::Rename(int row, const QString& name) {
    // Empty names, names containing "/", and "." and ".." are refused before the disk is touched.
    if (row < 0 || row >= items_.size() || name.isEmpty() || name.contains(u'/') ||
        name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Renaming to the same name succeeds without doing anything.
    if (name == items_[row].name)
        return true;
    const QString target = QDir(folder_).filePath(name);
    // An existing file is never overwritten; a failed rename leaves the list as it was.
    if (QFileInfo::exists(target) || !QFile::rename(FullPath(row), target))
        return false;
    const bool ticked = items_[row].ticked;
    // Reread removes the old name and adds the new one unticked, so the tick is put back
    // afterwards by path.
    Reread();
    if (const int renamed = IndexOfPath(target); renamed >= 0)
        SetTicked(renamed, ticked);
    else
        emit renamedOutOfList(name);
    return true;
}

bool TPictureListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != NameColumn)
        return false;
    if (role == Qt::EditRole)
        return Rename(index.row(), value.toString());
    if (role != Qt::CheckStateRole)
        return false;
    // Any check value other than Checked counts as unticked.
    SetTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TPictureListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid cell can be selected and dragged; only the name column can be ticked and
    // renamed.
    Qt::ItemFlags flags =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled;
    if (index.column() == NameColumn)
        flags |= Qt::ItemIsUserCheckable | Qt::ItemIsEditable;
    return flags;
}

QVariant TPictureListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return tr_("Name");
    case SizeColumn:
        return tr_("Size");
    case TypeColumn:
        return tr_("Type");
    case ModifiedColumn:
        return tr_("Modified");
    default:
        return {};
    }
}

QStringList TPictureListModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

QMimeData* TPictureListModel::mimeData(const QModelIndexList& indexes) const {
    QList<int> rows;
    for (const QModelIndex& index : indexes) {
        // A row appears once however many of its cells are in the drag, and the rows are sorted
        // into list order.
        if (index.isValid() && !rows.contains(index.row()))
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    QList<QUrl> urls;
    for (const int row : rows)
        urls.append(QUrl::fromLocalFile(FullPath(row)));
    // Qt takes ownership of the returned mime data.
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

Qt::DropActions TPictureListModel::supportedDragActions() const {
    return Qt::CopyAction | Qt::MoveAction;
}

QString FolderStatusText(qsizetype count, int64_t totalBytes, int leftOut) {
    QString text;
    if (count <= 0) {
        text = tr_("No Files");
    } else {
        // Tenths of a megabyte in integers, rounded to the nearest with ties to even, so that
        // the figure is exact however large the folder is.
        constexpr int64_t MB = 1048576;
        // A negative total counts as 0.
        const int64_t scaled = std::max<int64_t>(totalBytes, 0);
        // Ties go to the even tenth: 262144 bytes shows "0.2 MB", 786432 bytes shows "0.8 MB".
        int64_t tenths = scaled / MB * 10 + (scaled % MB) * 10 / MB;
        const int64_t rest = (scaled % MB) * 10 % MB;
        if (rest * 2 > MB || (rest * 2 == MB && tenths % 2 == 1))
            ++tenths;
        text = QStringLiteral("%1 %2 (%3.%4 MB)  ")
                   .arg(count)
                   .arg(count == 1 ? tr_("file") : tr_("files"))
                   .arg(tenths / 10)
                   .arg(tenths % 10);
    }
    if (leftOut <= 0)
        return text;
    // With files, the text already ends in two spaces; after "No Files" two spaces are added
    // before the note.
    if (count <= 0)
        text += QStringLiteral("  ");
    return text + (leftOut == 1
                       ? tr_("1 picture left out: its name is not valid UTF-8")
                       : tr_("%1 pictures left out: their names are not valid UTF-8").arg(leftOut));
}

void ApplyMarkedTicks(TPictureListModel& list, const TPictureList& marked) {
    QSet<QString> paths;
    paths.reserve(marked.size());
    for (const TPictureRec& rec : marked)
        paths.insert(rec.FileName);
    // The paths form a set, so each row costs one lookup; a row whose full path is not in the set
    // loses its tick.
    list.SetTicks([&](int row) { return paths.contains(list.FullPath(row)); });
}

void CollectMarkedPictures(TPictureListModel& list, TPictureList& marked, TPictureList& pool,
                           bool multiFolder,
                           const std::function<void(int position, int count)>& progress) {
    const int items = list.ItemCount();
    int count = 0;
    // Ticked rows whose extension is not a picture extension are unticked here, and only pictures
    // count toward the progress total.
    for (int row = 0; row < items; ++row) {
        if (!list.IsTicked(row))
            continue;
        if (PictureExtensions().contains(LowerExtension(list.FileName(row))))
            ++count;
        else
            list.SetTicked(row, false);
    }
    if (count > 0 && progress)
        progress(0, count);

    // How many records of each path the print list holds, so that a large folder is not
    // scanned against a large list for every item.
    QHash<QString, int> inMarked;
    // Only multi-folder mode needs the counts; in single-folder mode existing records come from
    // the pool instead.
    if (multiFolder) {
        for (const TPictureRec& rec : std::as_const(marked))
            ++inMarked[rec.FileName];
    }
    int position = 0;
    for (int row = 0; row < items; ++row) {
        const QString path = list.FullPath(row);
        if (list.IsTicked(row)) {
            // A path already in the marked list is not added again and moves the bar no further.
            if (multiFolder && inMarked.value(path) > 0)
                continue;
            // In single-folder mode a record for this path is taken out of the pool and reused as
            // it is; otherwise a new record is made.
            const int pooled = multiFolder ? -1 : IndexOfPictureFile(pool, path);
            if (pooled >= 0) {
                marked.append(pool.takeAt(pooled));
            } else {
                TPictureRec rec;
                InitPictureRec(rec, path);
                marked.append(std::move(rec));
                if (multiFolder)
                    ++inMarked[path];
            }
            if (progress)
                progress(++position, count);
        } else if (multiFolder && inMarked.value(path) > 0) {
            // Copies made in the layout window go with the picture: none of them is wanted.
            marked.removeIf([&](const TPictureRec& rec) { return rec.FileName == path; });
            // The path is forgotten, so a later row with the same path would not be matched again.
            inMarked.remove(path);
        }
    }
}
