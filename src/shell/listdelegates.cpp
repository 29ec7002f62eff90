/*
 * Draws and edits the picture list's cells. TListItemDelegate counts open editors and sizes every
 * name cell after the widest row's name. It keeps keys from toggling ticks and reports a failed
 * rename once the editor has closed. TThumbnailDelegate paints a cell in layers: background, then
 * picture or broken mark, then tick box, caption and focus frame. All of these come from one
 * ThumbnailCellLayout, and the same layout is used to hit-test clicks on the tick box.
 */
#include "shell/listdelegates.h"

#include "platform/i18n.h"
#include "shell/model/picturelistmodel.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

// The mark of a picture whose thumbnail could not be made (a damaged or unreadable file): a
// torn page with a red cross, so that it never passes for a white picture.
void DrawBrokenPicture(QPainter* painter, const QRect& box, const QPalette& palette) {
    // The side is the smallest of the box's width, its height and 48, but never below 8. A 100×30
    // box gives side 30 and a 24×30 page. A 5×5 box still gives 8.
    const int side = std::max(std::min({box.width(), box.height(), 48}), 8);
    QRect page(0, 0, side * 4 / 5, side);
    page.moveCenter(box.center());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(palette.color(QPalette::Dark), 1));
    painter->setBrush(palette.color(QPalette::Base));
    painter->drawRect(page);
    // The cross is inset a quarter of the side from each edge, and its pen is a twelfth of the
    // side, at least 2. Side 40 gives inset 10 and pen 3.
    const int inset = side / 4;
    const QRect cross = page.adjusted(inset, inset, -inset, -inset);
    painter->setPen(QPen(QColor(200, 30, 30), std::max(side / 12, 2), Qt::SolidLine, Qt::RoundCap));
    painter->drawLine(cross.topLeft(), cross.bottomRight());
    painter->drawLine(cross.topRight(), cross.bottomLeft());
    painter->restore();
}

} // namespace

QSize CheckBoxSize(const QStyleOptionViewItem& option) {
    const QWidget* widget = option.widget;
    // Without a widget in the option, the application's style supplies the metrics.
    QStyle* style = widget ? widget->style() : QApplication::style();
    return QSize(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, widget),
                 style->pixelMetric(QStyle::PM_IndicatorHeight, &option, widget));
}

QSize TListItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    // Only the name column borrows the widest row's hint, and only while that row is within the
    // model's row count. Every other case uses the cell's own hint.
    const bool byWidest = index.column() == TPictureListModel::NameColumn && widestRow_ >= 0 &&
                          widestRow_ < index.model()->rowCount();
    QSize size = QStyledItemDelegate::sizeHint(
        option, byWidest ? index.sibling(widestRow_, index.column()) : index);
    // Only the width is capped; a maxWidth_ of 0 leaves it as it is.
    if (byWidest && maxWidth_ > 0)
        size.setWidth(std::min(size.width(), maxWidth_));
    return size;
}

QWidget* TListItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    // The counter is mutable because Qt calls these hooks as const. Each createEditor is matched
    // by a destroyEditor, so the count returns to zero.
    ++openEditors_;
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void TListItemDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    --openEditors_;
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool TListItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Returning false for every key press keeps the base class from toggling a check box on a key.
    if (event->type() == QEvent::KeyPress)
        return false;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void TListItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // isModified turns true once the user has typed. Refreshing the editor from the model at that
    // point would throw the typed name away.
    if (const auto* line = qobject_cast<QLineEdit*>(editor); line && line->isModified())
        return;
    QStyledItemDelegate::setEditorData(editor, index);
}

void TListItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    const auto* line = qobject_cast<QLineEdit*>(editor);
    // A non-line editor, or unchanged text, writes nothing, so merely opening and closing an
    // editor never attempts a rename.
    if (!line || line->text() == index.data(Qt::EditRole).toString())
        return;
    // The editor is being closed here; the message waits until that is done, so that its
    // window does not take the focus from an editor that is still committing.
    if (!model->setData(index, line->text(), Qt::EditRole)) {
        QWidget* window = editor->window();
        // The queued call runs only after the current event has finished, so the box opens after
        // the editor has closed.
        QMetaObject::invokeMethod(
            window,
            [window] {
                QMessageBox::warning(window, QApplication::applicationDisplayName(),
                                     tr_("Could not rename the file!"));
            },
            Qt::QueuedConnection);
    }
}

TThumbnailCellLayout TThumbnailDelegate::LayoutOf(const QStyleOptionViewItem& option) const {
    // Hidden captions pass zero caption lines, so the layout reserves no caption room.
    return ThumbnailCellLayout(option.rect, option.fontMetrics, CheckBoxSize(option),
                               hideCaptions_ ? 0 : captionLines_);
}

void TThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    painter->save();
    // This copy has no text, icon or check indicator, so the style paints only the panel
    // (selection, hover). The delegate draws everything else itself.
    QStyleOptionViewItem background = option;
    background.text.clear();
    background.icon = QIcon();
    background.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    // This is the same layout that editorEvent uses for its hit test, so a click lands on the
    // drawn box.
    const TThumbnailCellLayout layout = LayoutOf(option);
    DrawPicture(painter, option, index, layout.picture);

    QStyleOptionViewItem check = option;
    check.rect = layout.check;
    // Focus is cleared from the tick box so the style draws no frame around it; the whole cell
    // gets one below. Only Qt::Checked draws as on, so a partial state draws as off.
    check.state = option.state & ~QStyle::State_HasFocus;
    check.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                         : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);

    if (!layout.caption.isEmpty())
        DrawCaption(painter, option, index, layout.caption);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        // The focus frame is inset one pixel inside the cell.
        focus.rect = option.rect.adjusted(1, 1, -1, -1);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}

void TThumbnailDelegate::DrawPicture(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index, const QRect& box) const {
    const QImage thumbnail = index.data(TPictureListModel::ThumbnailRole).value<QImage>();
    if (!thumbnail.isNull()) {
        QSize drawn = thumbnail.size();
        // A thumbnail is only ever scaled down, keeping its aspect ratio. A 200×100 image in a
        // 120×120 box is drawn at 120×60. A smaller image keeps its size, centred.
        if (drawn.width() > box.width() || drawn.height() > box.height())
            drawn.scale(box.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), drawn);
        target.moveCenter(box.center());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, thumbnail);
        painter->setPen(option.palette.color(QPalette::Mid));
        // A QRect outline spans one pixel beyond its right and bottom edges. Moving only the
        // top-left out by one therefore puts the frame one pixel outside the image on all four
        // sides.
        painter->drawRect(target.adjusted(-1, -1, 0, 0));
    } else if (index.data(TPictureListModel::ThumbnailFailedRole).toBool()) {
        DrawBrokenPicture(painter, box, option.palette);
    } else {
        painter->setPen(option.palette.color(QPalette::Midlight));
        // With neither an image nor a failure, only an empty frame is drawn, shrunk by one pixel
        // so it stays inside the box.
        painter->drawRect(box.adjusted(0, 0, -1, -1));
    }
}

void TThumbnailDelegate::DrawCaption(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index, const QRect& caption) const {
    // CaptionLines wraps the name to the caption's width in at most captionLines_ lines. Each line
    // is one lineSpacing tall and centred.
    const QStringList lines = CaptionLines(
        option.fontMetrics, index.data(Qt::DisplayRole).toString(), caption.width(), captionLines_);
    painter->setPen(option.palette.color(
        (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    QRect line(caption.topLeft(), QSize(caption.width(), option.fontMetrics.lineSpacing()));
    for (const QString& text : lines) {
        painter->drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, text);
        line.translate(0, line.height());
    }
}

bool TThumbnailDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return TListItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Another button, or a click outside the tick box, returns false, so the view handles it
    // (selection, editing). Inside the box, presses and double-clicks are consumed without effect.
    if (mouse->button() != Qt::LeftButton ||
        !LayoutOf(option).check.contains(mouse->position().toPoint()))
        return false;
    if (type == QEvent::MouseButtonRelease) {
        const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // The tick flips only on release. Any state other than Checked, a partial one included,
        // becomes Checked.
        model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    return true;
}

void TThumbnailDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const {
    // The editor is always laid out for a single caption line, whatever captionLines_ is or
    // whether captions are hidden. It is widened two pixels above and below.
    const TThumbnailCellLayout layout =
        ThumbnailCellLayout(option.rect, option.fontMetrics, CheckBoxSize(option), 1);
    editor->setGeometry(layout.caption.adjusted(0, -2, 0, 2));
}
