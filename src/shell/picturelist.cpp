#include "shell/picturelist.h"

#include "shell/core/picturerec.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QStackedLayout>
#include <QTreeView>

namespace {

QStringList NameFilters() {
    QStringList filters;
    for (const QString& extension : ListFilterExtensions)
        filters.append(u'*' + extension);
    return filters;
}

} // namespace

TPictureListView::TPictureListView(QWidget* parent)
    : QWidget(parent), stack_(new QStackedLayout(this)), listView_(new QListView(this)),
      detailsView_(new QTreeView(this)) {
    listView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView_->setUniformItemSizes(true);
    detailsView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    detailsView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    detailsView_->setRootIsDecorated(false);
    detailsView_->setItemsExpandable(false);
    detailsView_->setUniformRowHeights(true);
    detailsView_->setSortingEnabled(true);
    connect(detailsView_->header(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                sortColumn_ = column;
                sortDirection_ = order == Qt::AscendingOrder ? sdAscending : sdDescending;
            });
    stack_->addWidget(listView_);
    stack_->addWidget(detailsView_);
    MakeModel();
    SetViewStyle(lsThumbnails);
}

void TPictureListView::MakeModel() {
    QFileSystemModel* old = model_;
    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    model_->setNameFilters(NameFilters());
    model_->setNameFilterDisables(false);
    model_->setReadOnly(true);
    listView_->setModel(model_);
    detailsView_->setModel(model_);
    detailsView_->setSelectionModel(listView_->selectionModel());
    delete old;
    if (!root_.isEmpty()) {
        const QModelIndex rootIndex = model_->setRootPath(root_);
        listView_->setRootIndex(rootIndex);
        detailsView_->setRootIndex(rootIndex);
    }
    ApplySort();
}

bool TPictureListView::BrowseTo(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return false;
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!root_.isEmpty())
        emit RootChanging();
    root_ = folder;
    const QModelIndex rootIndex = model_->setRootPath(root_);
    listView_->setRootIndex(rootIndex);
    detailsView_->setRootIndex(rootIndex);
    emit RootChange(root_);
    return true;
}

void TPictureListView::Rebuild() {
    MakeModel();
}

int TPictureListView::ItemCount() const {
    return root_.isEmpty() ? 0 : model_->rowCount(model_->index(root_));
}

void TPictureListView::SetViewStyle(int style) {
    style_ = style;
    if (style == lsThumbnails || style == lsList) {
        const bool thumbnails = style == lsThumbnails;
        listView_->setViewMode(thumbnails ? QListView::IconMode : QListView::ListMode);
        listView_->setFlow(thumbnails ? QListView::LeftToRight : QListView::TopToBottom);
        listView_->setWrapping(true);
        listView_->setResizeMode(QListView::Adjust);
        listView_->setGridSize(thumbnails ? cell_ : QSize());
        listView_->setIconSize(thumbnails ? cell_ - QSize(16, 32) : QSize(16, 16));
        stack_->setCurrentWidget(listView_);
    } else {
        stack_->setCurrentWidget(detailsView_);
    }
}

void TPictureListView::SetThumbnailSize(const QSize& cell) {
    cell_ = cell;
    if (style_ == lsThumbnails)
        SetViewStyle(style_);
}

int TPictureListView::ColumnCount() const {
    return detailsView_->header()->count();
}

TPictureListView::ColumnState TPictureListView::Column(int column) const {
    const QHeaderView* header = detailsView_->header();
    return {header->sectionSize(column), header->visualIndex(column),
            !header->isSectionHidden(column)};
}

void TPictureListView::SetColumn(int column, const ColumnState& state) {
    QHeaderView* header = detailsView_->header();
    header->resizeSection(column, state.Width);
    header->moveSection(header->visualIndex(column), state.Position);
    header->setSectionHidden(column, !state.Visible);
}

void TPictureListView::SetDefaultSort(int column, int direction) {
    sortColumn_ = column;
    sortDirection_ = direction;
    ApplySort();
}

void TPictureListView::ApplySort() {
    const int column = sortColumn_ >= 0 && sortColumn_ < model_->columnCount() ? sortColumn_ : 0;
    const Qt::SortOrder order =
        sortDirection_ == sdDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
    const int savedDirection = sortDirection_;
    detailsView_->header()->setSortIndicator(column, order);
    // Setting the indicator reports a direction; "none" stays none until the user sorts.
    sortDirection_ = savedDirection;
    model_->sort(column, order);
}

QWidget* TPictureListView::FocusWidget() const {
    return stack_->currentWidget();
}
