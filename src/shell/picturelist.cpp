#include "shell/picturelist.h"

#include "platform/fileops.h"
#include "platform/i18n.h"
#include "shell/model/picturelistmodel.h"
#include "shell/opener.h"
#include "shell/thumbnailcell.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QUrl>
#include <algorithm>

namespace {

// How long the thumbnail box waits for the slider to rest.
constexpr int BoxDelayMs = 300;

TSortDirection SortDirectionFromStored(int direction) {
    return direction == sdAscending || direction == sdDescending ? TSortDirection(direction)
                                                                 : sdNone;
}

// The mark of a picture whose thumbnail could not be made (a damaged or unreadable file): a
// torn page with a red cross, so that it never passes for a white picture.
void DrawBrokenPicture(QPainter* painter, const QRect& box, const QPalette& palette) {
    const int side = std::max(std::min({box.width(), box.height(), 48}), 8);
    QRect page(0, 0, side * 4 / 5, side);
    page.moveCenter(box.center());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(palette.color(QPalette::Dark), 1));
    painter->setBrush(palette.color(QPalette::Base));
    painter->drawRect(page);
    const int inset = side / 4;
    const QRect cross = page.adjusted(inset, inset, -inset, -inset);
    painter->setPen(QPen(QColor(200, 30, 30), std::max(side / 12, 2), Qt::SolidLine, Qt::RoundCap));
    painter->drawLine(cross.topLeft(), cross.bottomRight());
    painter->drawLine(cross.topRight(), cross.bottomLeft());
    painter->restore();
}

QSize CheckBoxSize(const QStyleOptionViewItem& option) {
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    return QSize(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, widget),
                 style->pixelMetric(QStyle::PM_IndicatorHeight, &option, widget));
}

} // namespace

// The list's own keys decide about ticks: a key never toggles a check box through the
// delegate (Space is the main window's), and a rename that fails is reported.
class TListItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // In-place editors open now.
    mutable int openEditors = 0;
    // Every name is given the room of the widest one (the row with the widest name, -1 for
    // none), at most maxWidth (0: no limit): the list style lays out uniform columns, and the
    // details size the name column from it.
    int widestRow = -1;
    int maxWidth = 0;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool byWidest = index.column() == TPictureListModel::NameColumn && widestRow >= 0 &&
                              widestRow < index.model()->rowCount();
        QSize size = QStyledItemDelegate::sizeHint(
            option, byWidest ? index.sibling(widestRow, index.column()) : index);
        if (byWidest && maxWidth > 0)
            size.setWidth(std::min(size.width(), maxWidth));
        return size;
    }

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

// Draws a thumbnail cell (see ThumbnailCellLayout): the thumbnail centred in the picture part
// with a thin frame, or a broken-picture mark when it could not be made; below it the tick box
// and the name, on as many lines as the folder's names need.
class TThumbnailDelegate : public TListItemDelegate {
public:
    using TListItemDelegate::TListItemDelegate;

    QSize cell = DefaultThumbnailCell;
    bool hideCaptions = false;
    int captionLines = 1;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return cell; }

    TThumbnailCellLayout layoutOf(const QStyleOptionViewItem& option) const {
        return ThumbnailCellLayout(option.rect, option.fontMetrics, CheckBoxSize(option),
                                   hideCaptions ? 0 : captionLines);
    }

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

        const TThumbnailCellLayout layout = layoutOf(option);
        const QRect box = layout.picture;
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
        } else if (index.data(TPictureListModel::ThumbnailFailedRole).toBool()) {
            DrawBrokenPicture(painter, box, option.palette);
        } else {
            painter->setPen(option.palette.color(QPalette::Midlight));
            painter->drawRect(box.adjusted(0, 0, -1, -1));
        }

        QStyleOptionViewItem check = option;
        check.rect = layout.check;
        check.state = option.state & ~QStyle::State_HasFocus;
        check.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                             : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);

        if (!layout.caption.isEmpty()) {
            const QStringList lines =
                CaptionLines(option.fontMetrics, index.data(Qt::DisplayRole).toString(),
                             layout.caption.width(), captionLines);
            painter->setPen(option.palette.color((option.state & QStyle::State_Selected)
                                                     ? QPalette::HighlightedText
                                                     : QPalette::Text));
            QRect line(layout.caption.topLeft(),
                       QSize(layout.caption.width(), option.fontMetrics.lineSpacing()));
            for (const QString& text : lines) {
                painter->drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, text);
                line.translate(0, line.height());
            }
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
            !layoutOf(option).check.contains(mouse->position().toPoint()))
            return false;
        if (type == QEvent::MouseButtonRelease) {
            const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        return true; // a click on the box changes the tick, not the selection
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        const TThumbnailCellLayout layout =
            ThumbnailCellLayout(option.rect, option.fontMetrics, CheckBoxSize(option), 1);
        editor->setGeometry(layout.caption.adjusted(0, -2, 0, 2));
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
    // The name column, not the last one, takes the spare width (FitNames).
    header->setStretchLastSection(false);
    connect(header, &QHeaderView::sectionResized, this, [this] {
        if (!fitting_)
            userSizedColumns_ = true;
    });
    listView_->viewport()->installEventFilter(this);
    detailsView_->viewport()->installEventFilter(this);
    connect(model_, &QAbstractItemModel::modelReset, this, &TPictureListView::FitNames);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &TPictureListView::FitNames);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &TPictureListView::FitNames);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicatorClearable(true);
    connect(header, &QHeaderView::sectionClicked, this, &TPictureListView::HeaderClicked);

    connect(model_, &TPictureListModel::rootChanging, this, &TPictureListView::RootChanging);
    connect(model_, &TPictureListModel::rootChanged, this, &TPictureListView::RootChange);
    // A view keeps its scroll position across a reset of its model: another folder would open
    // somewhere in its middle, its first pictures off screen.
    connect(model_, &TPictureListModel::rootChanged, this, [this] {
        listView_->scrollToTop();
        detailsView_->scrollToTop();
    });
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
    FitNames();
}

void TPictureListView::SetThumbnailSize(const QSize& cell) {
    cell_ = cell;
    thumbnailDelegate_->cell = cell;
    if (style_ == lsThumbnails)
        listView_->setGridSize(cell_);
    FitNames();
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
    QStyleOptionViewItem option;
    option.initFrom(listView_);
    option.widget = listView_;
    options.box = ThumbnailBoxFor(cell_, listView_->fontMetrics(), CheckBoxSize(option),
                                  !thumbnailDelegate_->hideCaptions);
    model_->Thumbnails().SetOptions(options);
}

void TPictureListView::SetHideCaptions(bool hide) {
    if (thumbnailDelegate_->hideCaptions == hide)
        return;
    thumbnailDelegate_->hideCaptions = hide;
    ApplyThumbnailBox();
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
    fitting_ = true;
    header->resizeSection(column, state.Width);
    header->moveSection(header->visualIndex(column), state.Position);
    header->setSectionHidden(column, !state.Visible);
    fitting_ = false;
    FitNames();
}

void TPictureListView::FitNames() {
    const QFontMetrics metrics = listView_->fontMetrics();
    int widest = -1;
    int widestAdvance = -1;
    for (int item = 0; item < ItemCount(); ++item) {
        const int advance = metrics.horizontalAdvance(model_->FileName(item));
        if (advance > widestAdvance) {
            widestAdvance = advance;
            widest = item;
        }
    }
    listDelegate_->widestRow = widest;
    // A list column never gets wider than the pane: the name is shortened there instead.
    listDelegate_->maxWidth =
        style_ == lsList ? std::max(listView_->viewport()->width() - 2, 1) : 0;

    QStyleOptionViewItem option;
    option.initFrom(listView_);
    option.widget = listView_;
    const int captionWidth =
        ThumbnailCellLayout(QRect(QPoint(0, 0), cell_), metrics, CheckBoxSize(option), 1)
            .caption.width();
    thumbnailDelegate_->captionLines = widestAdvance > captionWidth ? 2 : 1;

    if (style_ == lsList || style_ == lsThumbnails) {
        listView_->doItemsLayout();
        listView_->viewport()->update();
    } else {
        FitDetailColumns();
    }
}

// Size, type and date get the room their texts need, the name at least the room of the widest
// name and besides that all the width that is left; once the user has sized a column by hand,
// the columns stay as they are for the run.
void TPictureListView::FitDetailColumns() {
    if (userSizedColumns_ || ItemCount() == 0)
        return;
    QHeaderView* header = detailsView_->header();
    fitting_ = true;
    int others = 0;
    for (int column = 1; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        detailsView_->resizeColumnToContents(column);
        others += header->sectionSize(column);
    }
    // Every row's name reports the room of the widest (the delegate), so the contents of the
    // rows on view size the column for all.
    detailsView_->resizeColumnToContents(TPictureListModel::NameColumn);
    const int names = header->sectionSize(TPictureListModel::NameColumn);
    header->resizeSection(TPictureListModel::NameColumn,
                          std::max(names, detailsView_->viewport()->width() - others));
    fitting_ = false;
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
    const TSortInUse inUse = SortInUse(model_->SortColumn(), model_->SortDir());
    const bool ascending = column != inUse.Column || inUse.Direction == sdDescending;
    model_->SetSort(column, ascending ? sdAscending : sdDescending);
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

void TPictureListView::StartRename() {
    const int item = FocusedItem();
    if (item < 0 || IsEditing())
        return;
    auto* view = static_cast<QAbstractItemView*>(stack_->currentWidget());
    const QModelIndex name = model_->index(item, TPictureListModel::NameColumn);
    view->scrollTo(name);
    view->edit(name);
}

bool TPictureListView::TypeAhead(const QString& text) {
    // Space ticks the focused item; other keys without a printable letter are no search.
    if (text.isEmpty() || !text.at(0).isPrint() || text.at(0).isSpace())
        return false;
    if (!typedTimer_.isValid() || typedTimer_.elapsed() > TypeAheadResetMs)
        typed_.clear();
    typed_ += text;
    typedTimer_.start();
    for (int item = 0; item < ItemCount(); ++item) {
        if (!FileName(item).startsWith(typed_, Qt::CaseInsensitive))
            continue;
        ClearSelection();
        SetSelected(item, true);
        SetFocusedItem(item);
        ScrollIntoView(item);
        break;
    }
    return true;
}

QStringList TPictureListView::SelectedPaths() const {
    QStringList paths;
    for (int item = 0; item < ItemCount(); ++item) {
        if (IsSelected(item))
            paths.append(FullPath(item));
    }
    return paths;
}

void TPictureListView::OpenItem(int item) {
    if (item < 0 || item >= ItemCount())
        return;
    OpenOrWarn(QUrl::fromLocalFile(FullPath(item)),
               tr_("Could not open \"%1\".").arg(FileName(item)), window());
}

void TPictureListView::TrashSelected() {
    QStringList failures;
    for (const QString& path : SelectedPaths()) {
        if (const TOutcome moved = MoveToTrash(path); !moved)
            failures.append(moved.Reason());
    }
    Reread();
    if (!failures.isEmpty())
        QMessageBox::warning(window(), QApplication::applicationDisplayName(),
                             failures.join(u'\n'));
}

void TPictureListView::CopySelected() {
    const QStringList paths = SelectedPaths();
    if (paths.isEmpty())
        return;
    auto* data = new QMimeData;
    QList<QUrl> urls;
    QByteArray copied = "copy";
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
        copied += '\n' + urls.back().toEncoded();
    }
    data->setUrls(urls);
    data->setText(paths.join(u'\n'));
    // GNOME's and other file managers' own form of "files to paste".
    data->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    QGuiApplication::clipboard()->setMimeData(data);
}

QMenu* TPictureListView::ItemMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    const int focused = FocusedItem();
    const bool any = SelectedCount() > 0;
    QAction* open = menu->addAction(tr_("Open"), this, [this] {
        for (int item = 0; item < ItemCount(); ++item) {
            if (IsSelected(item))
                OpenItem(item);
        }
    });
    open->setEnabled(any);
    menu->setDefaultAction(open);
    menu->addSeparator();
    QAction* copy = menu->addAction(tr_("Copy"), this, &TPictureListView::CopySelected);
    copy->setEnabled(any);
    menu->addSeparator();
    QAction* rename = menu->addAction(tr_("Rename"), this, &TPictureListView::StartRename);
    rename->setShortcut(QKeySequence(Qt::Key_F2));
    rename->setEnabled(focused >= 0 && IsSelected(focused));
    QAction* trash = menu->addAction(tr_("Move to Trash"), this, &TPictureListView::TrashSelected);
    trash->setEnabled(any);
    return menu;
}

QWidget* TPictureListView::FocusWidget() const {
    return stack_->currentWidget();
}
