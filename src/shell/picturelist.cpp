#include "shell/picturelist.h"

#include "platform/i18n.h"
#include "shell/model/picturelistmodel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <algorithm>

namespace {

// Room between a cell's edge and the thumbnail it frames.
constexpr int CellMargin = 4;
// How long the thumbnail box waits for the slider to rest.
constexpr int BoxDelayMs = 300;

TSortDirection SortDirectionFromStored(int direction) {
    return direction == sdAscending || direction == sdDescending ? TSortDirection(direction)
                                                                 : sdNone;
}

} // namespace

// The list's own keys decide about ticks: a key never toggles a check box through the
// delegate (Space is the main window's), and a rename that fails is reported.
class TListItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // In-place editors open now.
    mutable int openEditors = 0;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        ++openEditors;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        --openEditors;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (event->type() == QEvent::KeyPress)
            return false;
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    // Any change of an item (a thumbnail arriving, a tick) gives its editor the item's data
    // again; a name the user has begun to type stays.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (const auto* line = qobject_cast<QLineEdit*>(editor); line && line->isModified())
            return;
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        const auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line || line->text() == index.data(Qt::EditRole).toString())
            return;
        // The editor is being closed here; the message waits until that is done, so that its
        // window does not take the focus from an editor that is still committing.
        if (!model->setData(index, line->text(), Qt::EditRole)) {
            QWidget* window = editor->window();
            QMetaObject::invokeMethod(
                window,
                [window] {
                    QMessageBox::warning(window, QApplication::applicationDisplayName(),
                                         tr_("Could not rename the file!"));
                },
                Qt::QueuedConnection);
        }
    }
};

// Draws a thumbnail cell: the thumbnail centred in the square at the top with a thin frame,
// the check box in its corner and the file name below unless captions are hidden.
class TThumbnailDelegate : public TListItemDelegate {
public:
    using TListItemDelegate::TListItemDelegate;

    QSize cell = DefaultThumbnailCell;
    bool hideCaptions = false;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return cell; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        painter->save();
        QStyleOptionViewItem background = option;
        background.text.clear();
        background.icon = QIcon();
        background.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

        const QRect box = thumbnailRect(option.rect);
        const QImage thumbnail = index.data(TPictureListModel::ThumbnailRole).value<QImage>();
        if (!thumbnail.isNull()) {
            QSize drawn = thumbnail.size();
            if (drawn.width() > box.width() || drawn.height() > box.height())
                drawn.scale(box.size(), Qt::KeepAspectRatio);
            QRect target(QPoint(0, 0), drawn);
            target.moveCenter(box.center());
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(target, thumbnail);
            painter->setPen(option.palette.color(QPalette::Mid));
            painter->drawRect(target.adjusted(-1, -1, 0, 0));
        } else {
            painter->setPen(option.palette.color(QPalette::Midlight));
            painter->drawRect(box.adjusted(0, 0, -1, -1));
        }

        QStyleOptionViewItem check = option;
        check.rect = checkRect(option);
        check.state = option.state & ~QStyle::State_HasFocus;
        check.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                             : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);

        if (!hideCaptions) {
            const QRect caption = captionRect(option.rect);
            const QString text = option.fontMetrics.elidedText(
                index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, caption.width());
            painter->setPen(option.palette.color((option.state & QStyle::State_Selected)
                                                     ? QPalette::HighlightedText
                                                     : QPalette::Text));
            painter->drawText(caption, Qt::AlignHCenter | Qt::AlignVCenter, text);
        }
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.rect = option.rect.adjusted(1, 1, -1, -1);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
        painter->restore();
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        const auto type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick)
            return TListItemDelegate::editorEvent(event, model, option, index);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton ||
            !checkRect(option).contains(mouse->position().toPoint()))
            return false;
        if (type == QEvent::MouseButtonRelease) {
            const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        return true; // a click on the box changes the tick, not the selection
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        editor->setGeometry(captionRect(option.rect).adjusted(0, -2, 0, 2));
    }

private:
    QRect thumbnailRect(const QRect& cellRect) const {
        const int side = std::min(cell.width(), cell.height());
        return QRect(cellRect.left() + CellMargin, cellRect.top() + CellMargin,
                     cell.width() - 2 * CellMargin, side - 2 * CellMargin);
    }
    QRect captionRect(const QRect& cellRect) const {
        const int side = std::min(cell.width(), cell.height());
        return QRect(cellRect.left() + 2, cellRect.top() + side - CellMargin + 2,
                     cellRect.width() - 4, cellRect.height() - side + CellMargin - 4);
    }
    static QRect checkRect(const QStyleOptionViewItem& option) {
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, widget);
        const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, widget);
        return QRect(option.rect.left() + CellMargin + 2, option.rect.top() + CellMargin + 2, w, h);
    }
};

TPictureListView::TPictureListView(QWidget* parent)
    : QWidget(parent), model_(new TPictureListModel(this)), stack_(new QStackedLayout(this)),
      listView_(new QListView(this)), detailsView_(new QTreeView(this)),
      listDelegate_(new TListItemDelegate(this)), thumbnailDelegate_(new TThumbnailDelegate(this)) {
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(listView_),
                                    static_cast<QAbstractItemView*>(detailsView_)}) {
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::EditKeyPressed);
        view->setMouseTracking(true); // hot tracking
        view->installEventFilter(this);
    }
    listView_->setUniformItemSizes(true);
    listView_->setMovement(QListView::Static);
    listView_->setResizeMode(QListView::Adjust);
    listView_->setWrapping(true);
    listView_->setLayoutMode(QListView::Batched);
    listView_->setModel(model_);
    detailsView_->setRootIsDecorated(false);
    detailsView_->setItemsExpandable(false);
    detailsView_->setUniformRowHeights(true);
    detailsView_->setAllColumnsShowFocus(true);
    detailsView_->setItemDelegate(listDelegate_);
    detailsView_->setModel(model_);
    selection_ = listView_->selectionModel();
    detailsView_->setSelectionModel(selection_);
    QHeaderView* header = detailsView_->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicatorClearable(true);
    connect(header, &QHeaderView::sectionClicked, this, &TPictureListView::HeaderClicked);

    connect(model_, &TPictureListModel::rootChanging, this, &TPictureListView::RootChanging);
    connect(model_, &TPictureListModel::rootChanged, this, &TPictureListView::RootChange);
    connect(model_, &TPictureListModel::enumFinished, this, [this] {
        emit EnumFinished();
        emit EndUpdate();
    });
    connect(model_, &TPictureListModel::sortEnded, this, [this] {
        ShowSortIndicator();
        emit SortEnd();
    });
    connect(selection_, &QItemSelectionModel::selectionChanged, this,
            &TPictureListView::SelectionTouched);
    connect(selection_, &QItemSelectionModel::currentChanged, this,
            &TPictureListView::SelectionTouched);

    boxTimer_.setSingleShot(true);
    boxTimer_.setInterval(BoxDelayMs);
    connect(&boxTimer_, &QTimer::timeout, this, &TPictureListView::ApplyThumbnailBox);

    stack_->addWidget(listView_);
    stack_->addWidget(detailsView_);
    SetThumbnailOptions(model_->Thumbnails().Options());
    SetViewStyle(lsThumbnails);
    ShowSortIndicator();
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
    return listDelegate_->openEditors + thumbnailDelegate_->openEditors > 0;
}

void TPictureListView::SetViewStyle(int style) {
    style_ = style;
    if (style == lsThumbnails || style == lsList) {
        const bool thumbnails = style == lsThumbnails;
        listView_->setItemDelegate(
            thumbnails ? static_cast<QStyledItemDelegate*>(thumbnailDelegate_) : listDelegate_);
        listView_->setFlow(thumbnails ? QListView::LeftToRight : QListView::TopToBottom);
        listView_->setGridSize(thumbnails ? cell_ : QSize());
        listView_->setSpacing(0);
        stack_->setCurrentWidget(listView_);
    } else {
        stack_->setCurrentWidget(detailsView_);
    }
}

void TPictureListView::SetThumbnailSize(const QSize& cell) {
    cell_ = cell;
    thumbnailDelegate_->cell = cell;
    if (style_ == lsThumbnails)
        listView_->setGridSize(cell_);
    listView_->doItemsLayout();
    listView_->viewport()->update();
    boxTimer_.start();
    emit EndUpdate();
}

void TPictureListView::SetThumbnailOptions(const TThumbnailOptions& options) {
    thumbOptions_ = options;
    ApplyThumbnailBox();
}

void TPictureListView::ApplyThumbnailBox() {
    boxTimer_.stop();
    TThumbnailOptions options = thumbOptions_;
    options.box = ThumbnailBox(cell_);
    model_->Thumbnails().SetOptions(options);
}

void TPictureListView::SetHideCaptions(bool hide) {
    if (thumbnailDelegate_->hideCaptions == hide)
        return;
    thumbnailDelegate_->hideCaptions = hide;
    listView_->viewport()->update();
}

bool TPictureListView::HideCaptions() const {
    return thumbnailDelegate_->hideCaptions;
}

void TPictureListView::RebuildThumbnails() {
    model_->Thumbnails().Rebuild();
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
    const bool same = column == model_->SortColumn() && model_->SortDir() != sdNone;
    const bool ascending = !same || model_->SortDir() == sdDescending;
    model_->SetSort(column, ascending ? sdAscending : sdDescending);
}

void TPictureListView::ShowSortIndicator() {
    QHeaderView* header = detailsView_->header();
    if (model_->SortDir() == sdNone)
        header->setSortIndicator(-1, Qt::AscendingOrder);
    else
        header->setSortIndicator(model_->SortColumn(), model_->SortDir() == sdAscending
                                                           ? Qt::AscendingOrder
                                                           : Qt::DescendingOrder);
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
    if (event->type() == QEvent::KeyPress && (watched == listView_ || watched == detailsView_)) {
        const auto* key = static_cast<QKeyEvent*>(event);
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
