#include "shell/picturelist.h"

#include "platform/i18n.h"
#include "shell/listdelegates.h"
#include "shell/model/picturelistmodel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTreeView>
#include <algorithm>

namespace {

// How long the thumbnail box waits for the slider to rest.
constexpr int BoxDelayMs = 300;

// The view of the list and thumbnail styles. QListView lays every item out afresh for any
// change of an item's data, though its cells are all of one size: with thumbnails arriving
// many times a second while the user scrolls, the list was laid out over and over. Changes
// that cannot move or resize a cell (a thumbnail, a failed thumbnail, a tick) only repaint.
class TPictureGridView : public QListView {
public:
    using QListView::QListView;

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override {
        const auto sizeNeutral = [](int role) {
            return role == TPictureListModel::ThumbnailRole ||
                   role == TPictureListModel::ThumbnailFailedRole ||
                   role == TPictureListModel::ThumbnailErrorRole || role == Qt::CheckStateRole;
        };
        if (!roles.isEmpty() && std::all_of(roles.begin(), roles.end(), sizeNeutral))
            QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        else
            QListView::dataChanged(topLeft, bottomRight, roles);
    }

    // The list style's columns run sideways: Page Down and Page Up turn a page of columns, as
    // a file manager's list does, where QListView would stop at the end of the column.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const QModelIndex current = currentIndex();
        if ((action == MovePageDown || action == MovePageUp) && flow() == TopToBottom &&
            isWrapping() && current.isValid()) {
            const QRect cell = visualRect(current);
            if (cell.width() > 0 && cell.height() > 0) {
                const int page = std::max(1, viewport()->height() / cell.height()) *
                                 std::max(1, viewport()->width() / cell.width());
                const int row = std::clamp(current.row() + (action == MovePageDown ? page : -page),
                                           0, model()->rowCount(rootIndex()) - 1);
                return model()->index(row, modelColumn(), rootIndex());
            }
        }
        return QListView::moveCursor(action, modifiers);
    }
};

} // namespace

TPictureListView::TPictureListView(QWidget* parent)
    : QWidget(parent), model_(new TPictureListModel(this)), stack_(new QStackedLayout(this)),
      listView_(new TPictureGridView(this)), detailsView_(new QTreeView(this)),
      listDelegate_(new TListItemDelegate(this)), thumbnailDelegate_(new TThumbnailDelegate(this)) {
    SetUpView(listView_);
    SetUpView(detailsView_);
    listView_->setUniformItemSizes(true);
    listView_->setMovement(QListView::Static);
    listView_->setResizeMode(QListView::Adjust);
    listView_->setWrapping(true);
    // Every item gets its place at once (its cells are of one size, so this is quick even for
    // tens of thousands): laid out in batches, the items beyond the first batch had no place
    // yet, and End, the scroll bar or Page Down could not reach them; any new layout (a
    // change of size, a re-read) began again with the first batch and pulled the list back
    // to its top.
    listView_->setLayoutMode(QListView::SinglePass);
    listView_->setModel(model_);
    detailsView_->setRootIsDecorated(false);
    detailsView_->setItemsExpandable(false);
    detailsView_->setUniformRowHeights(true);
    detailsView_->setAllColumnsShowFocus(true);
    detailsView_->setItemDelegate(listDelegate_);
    detailsView_->setModel(model_);
    selection_ = listView_->selectionModel();
    detailsView_->setSelectionModel(selection_);
    SetUpHeader(detailsView_->header());
    listView_->viewport()->installEventFilter(this);
    detailsView_->viewport()->installEventFilter(this);
    ConnectModel();

    boxTimer_.setSingleShot(true);
    boxTimer_.setInterval(BoxDelayMs);
    connect(&boxTimer_, &QTimer::timeout, this, &TPictureListView::ApplyThumbnailBox);

    stack_->addWidget(listView_);
    stack_->addWidget(detailsView_);
    SetThumbnailOptions(model_->Thumbnails().Options());
    SetViewStyle(lsThumbnails);
    ShowSortIndicator();
}

// What both views share: extended selection by rows, renaming with F2, hot tracking, items
// dragged out as files, a double-click opening an item and the items' menu.
void TPictureListView::SetUpView(QAbstractItemView* view) {
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::EditKeyPressed);
    view->setMouseTracking(true);
    view->installEventFilter(this);
    // Items are dragged out as files, to a folder of the tree or a file manager.
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragOnly);
    connect(view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { OpenItem(index.row()); });
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
        if (!view->indexAt(at).isValid())
            return;
        QMenu* menu = ItemMenu(this);
        menu->exec(view->viewport()->mapToGlobal(at));
        delete menu;
    });
}

void TPictureListView::SetUpHeader(QHeaderView* header) {
    // The name column, not the last one, takes the spare width (FitNames).
    header->setStretchLastSection(false);
    connect(header, &QHeaderView::sectionResized, this, [this] {
        if (!fitting_)
            userSizedColumns_ = true;
    });
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicatorClearable(true);
    connect(header, &QHeaderView::sectionClicked, this, &TPictureListView::HeaderClicked);
}

void TPictureListView::ConnectModel() {
    connect(model_, &QAbstractItemModel::modelReset, this, &TPictureListView::FitNames);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &TPictureListView::FitNames);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &TPictureListView::FitNames);
    connect(model_, &TPictureListModel::rootChanging, this, &TPictureListView::RootChanging);
    connect(model_, &TPictureListModel::rootChanged, this, &TPictureListView::RootChange);
    // A view keeps its scroll position across a reset of its model: another folder would open
    // somewhere in its middle, its first pictures off screen.
    connect(model_, &TPictureListModel::rootChanged, this, [this] {
        for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(listView_),
                                        static_cast<QAbstractItemView*>(detailsView_)}) {
            // The list style's columns run sideways.
            view->horizontalScrollBar()->setValue(0);
            view->verticalScrollBar()->setValue(0);
        }
    });
    connect(model_, &TPictureListModel::enumFinished, this, [this] {
        emit EnumFinished();
        emit EndUpdate();
    });
    // Said once the editor that made the change has closed, so that the message does not take
    // the focus from it while it commits.
    connect(
        model_, &TPictureListModel::renamedOutOfList, this,
        [this](const QString& name) {
            QMessageBox::information(
                window(), QApplication::applicationDisplayName(),
                tr_("The file is now named \"%1\", which the list does not show: it shows only "
                    "files with a picture extension, and none whose name begins with \".\".")
                    .arg(name));
        },
        Qt::QueuedConnection);
    connect(model_, &TPictureListModel::sortEnded, this, [this] {
        ShowSortIndicator();
        emit SortEnd();
    });
    connect(selection_, &QItemSelectionModel::selectionChanged, this,
            &TPictureListView::SelectionTouched);
    connect(selection_, &QItemSelectionModel::currentChanged, this,
            &TPictureListView::SelectionTouched);
}

bool TPictureListView::BrowseTo(const QString& path) {
    return model_->BrowseTo(path);
}

QString TPictureListView::RootFolder() const {
    return model_->Folder();
}

void TPictureListView::Rebuild() {
    model_->Rebuild();
}

void TPictureListView::Reread() {
    model_->Reread();
}

int TPictureListView::ItemCount() const {
    return model_->ItemCount();
}

QString TPictureListView::FullPath(int item) const {
    return model_->FullPath(item);
}

QString TPictureListView::FileName(int item) const {
    return model_->FileName(item);
}

QString TPictureListView::Extension(int item) const {
    return model_->Extension(item);
}

int64_t TPictureListView::FileSize(int item) const {
    return model_->FileSize(item);
}

QDateTime TPictureListView::Modified(int item) const {
    return model_->Modified(item);
}

bool TPictureListView::IsTicked(int item) const {
    return model_->IsTicked(item);
}

void TPictureListView::SetTicked(int item, bool ticked) {
    model_->SetTicked(item, ticked);
}

bool TPictureListView::IsSelected(int item) const {
    return selection_->isSelected(model_->index(item, 0));
}

void TPictureListView::SetSelected(int item, bool selected) {
    selection_->select(model_->index(item, 0),
                       (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                           QItemSelectionModel::Rows);
}

int TPictureListView::SelectedCount() const {
    return static_cast<int>(selection_->selectedRows().size());
}

int TPictureListView::FirstSelected() const {
    int first = -1;
    for (const QItemSelectionRange& range : selection_->selection()) {
        if (first < 0 || range.top() < first)
            first = range.top();
    }
    return first;
}

int TPictureListView::FocusedItem() const {
    const QModelIndex current = selection_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TPictureListView::SetFocusedItem(int item) {
    selection_->setCurrentIndex(model_->index(item, 0), QItemSelectionModel::NoUpdate);
}

void TPictureListView::ScrollIntoView(int item) {
    const QModelIndex index = model_->index(item, 0);
    listView_->scrollTo(index);
    detailsView_->scrollTo(index);
}

void TPictureListView::SelectAll() {
    if (ItemCount() > 0)
        selection_->select(
            QItemSelection(model_->index(0, 0),
                           model_->index(ItemCount() - 1, model_->columnCount() - 1)),
            QItemSelectionModel::Select);
}

void TPictureListView::ClearSelection() {
    selection_->clearSelection();
}

bool TPictureListView::IsEditing() const {
    return listDelegate_->OpenEditors() + thumbnailDelegate_->OpenEditors() > 0;
}

void TPictureListView::SetDefaultSort(int column, int storedDirection) {
    model_->SetSort(column, SortDirectionFromStored(storedDirection));
}

void TPictureListView::SortByColumn(int column) {
    model_->SortByColumn(column);
}

void TPictureListView::SetSortDirection(TSortDirection direction) {
    model_->SetSortDirection(direction);
}

int TPictureListView::SortColumn() const {
    return model_->SortColumn();
}

TSortDirection TPictureListView::SortDirection() const {
    return model_->SortDir();
}

// A click on the sorted column turns its direction round; another column sorts ascending.
void TPictureListView::HeaderClicked(int column) {
    model_->SetSort(column, DirectionForHeaderClick(
                                column, SortInUse(model_->SortColumn(), model_->SortDir())));
}

void TPictureListView::ShowSortIndicator() {
    const TSortInUse inUse = SortInUse(model_->SortColumn(), model_->SortDir());
    detailsView_->header()->setSortIndicator(
        inUse.Column, inUse.Direction == sdAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Moving the focus changes selection and focus one after the other; the handler runs once,
// when both are done.
void TPictureListView::SelectionTouched() {
    if (selectionPending_)
        return;
    selectionPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            selectionPending_ = false;
            emit ItemSelectionsChanged();
        },
        Qt::QueuedConnection);
}

bool TPictureListView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize &&
        (watched == listView_->viewport() || watched == detailsView_->viewport())) {
        const bool result = QWidget::eventFilter(watched, event);
        if (style_ == lsList && watched == listView_->viewport())
            FitNames();
        else if (style_ == lsDetails && watched == detailsView_->viewport())
            FitDetailColumns();
        return result;
    }
    if (event->type() == QEvent::KeyPress && (watched == listView_ || watched == detailsView_)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // F2 renames the focused picture whichever column of the details holds the focus;
        // only the name can be edited.
        if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier) {
            StartRename();
            return true;
        }
        if (!IsEditing() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
            TypeAhead(key->text()))
            return true;
        bool doDefault = true;
        emit KeyAction(key->key(), key->isAutoRepeat(), &doDefault);
        if (!doDefault)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* TPictureListView::FocusWidget() const {
    return stack_->currentWidget();
}
