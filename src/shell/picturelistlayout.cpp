// The picture list's styles, thumbnail cells and detail columns: how its views lay out.
#include "shell/listdelegates.h"
#include "shell/model/picturelistmodel.h"
#include "shell/picturelist.h"

#include <QHeaderView>
#include <QListView>
#include <QStackedLayout>
#include <QTreeView>
#include <algorithm>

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
    thumbnailDelegate_->SetCell(cell);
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
                                  !thumbnailDelegate_->HideCaptions());
    model_->Thumbnails().SetOptions(options);
}

void TPictureListView::SetHideCaptions(bool hide) {
    if (thumbnailDelegate_->HideCaptions() == hide)
        return;
    thumbnailDelegate_->SetHideCaptions(hide);
    ApplyThumbnailBox();
    listView_->viewport()->update();
}

bool TPictureListView::HideCaptions() const {
    return thumbnailDelegate_->HideCaptions();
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
    // A list column never gets wider than the pane: the name is shortened there instead.
    listDelegate_->SetNameRoom(
        widest, style_ == lsList ? std::max(listView_->viewport()->width() - 2, 1) : 0);

    QStyleOptionViewItem option;
    option.initFrom(listView_);
    option.widget = listView_;
    const int captionWidth =
        ThumbnailCellLayout(QRect(QPoint(0, 0), cell_), metrics, CheckBoxSize(option), 1)
            .caption.width();
    thumbnailDelegate_->SetCaptionLines(widestAdvance > captionWidth ? 2 : 1);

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
