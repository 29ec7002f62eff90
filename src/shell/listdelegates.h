#pragma once

#include "core/thumbnailsize.h"
#include "shell/thumbnailcell.h"

#include <QSize>
#include <QStyledItemDelegate>

class QPainter;

// How the picture list draws and edits its items; used by TPictureListView only.

// The size of an item view's check box in the style of the option's widget.
QSize CheckBoxSize(const QStyleOptionViewItem& option);

// The list's own keys decide about ticks: a key never toggles a check box through the
// delegate (Space is the main window's), and a rename that fails is reported.
class TListItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // In-place editors open now.
    int OpenEditors() const { return openEditors_; }
    // Every name is given the room of the widest one (the row with the widest name, -1 for
    // none), at most maxWidth (0: no limit): the list style lays out uniform columns, and the
    // details size the name column from it.
    void SetNameRoom(int widestRow, int maxWidth) {
        widestRow_ = widestRow;
        maxWidth_ = maxWidth;
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // Any change of an item (a thumbnail arriving, a tick) gives its editor the item's data
    // again; a name the user has begun to type stays.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    mutable int openEditors_ = 0;
    int widestRow_ = -1;
    int maxWidth_ = 0;
};

// Draws a thumbnail cell (see ThumbnailCellLayout): the thumbnail centred in the picture part
// with a thin frame, or a broken-picture mark when it could not be made; below it the tick box
// and the name, on as many lines as the folder's names need.
class TThumbnailDelegate : public TListItemDelegate {
public:
    using TListItemDelegate::TListItemDelegate;

    void SetCell(QSize cell) { cell_ = cell; }
    void SetHideCaptions(bool hide) { hideCaptions_ = hide; }
    bool HideCaptions() const { return hideCaptions_; }
    // The caption's lines when captions are shown.
    void SetCaptionLines(int lines) { captionLines_ = lines; }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return cell_; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // A click on the tick box changes the tick, not the selection.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override;

private:
    TThumbnailCellLayout LayoutOf(const QStyleOptionViewItem& option) const;
    void DrawPicture(QPainter* painter, const QStyleOptionViewItem& option,
                     const QModelIndex& index, const QRect& box) const;
    void DrawCaption(QPainter* painter, const QStyleOptionViewItem& option,
                     const QModelIndex& index, const QRect& caption) const;

    QSize cell_ = DefaultThumbnailCell;
    bool hideCaptions_ = false;
    int captionLines_ = 1;
};
