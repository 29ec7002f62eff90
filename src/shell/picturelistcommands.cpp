// The picture list's commands on its items: open, rename, move to the trash, copy, and
// finding an item by the first letters of its name.
#include "platform/filenames.h"
#include "platform/fileops.h"
#include "platform/i18n.h"
#include "shell/model/picturelistmodel.h"
#include "shell/opener.h"
#include "shell/picturelist.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QStackedLayout>
#include <QUrl>

// Does nothing without a focused item or while an editor is already open. The editor opens on the
// name column of the view on show, which is scrolled to first so the editor has a visible place.
void TPictureListView::StartRename() {
    const int item = FocusedItem();
    if (item < 0 || IsEditing())
        return;
    auto* view = static_cast<QAbstractItemView*>(stack_->currentWidget());
    const QModelIndex name = model_->index(item, TPictureListModel::NameColumn);
    view->scrollTo(name);
    view->edit(name);
    // Typing over the name keeps the extension, as in a file manager: without it the file
    // would be no picture to the list any more.
    if (auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(name))) {
        const QString text = editor->text();
        // The stem is the name without its extension. When there is no extension, or the extension
        // is the whole name (stem 0), the whole text is selected instead.
        const qsizetype stem = text.size() - FileExtension(text).size();
        editor->setSelection(0, static_cast<int>(stem > 0 ? stem : text.size()));
    }
}

// Letters build up in typed_ while each key follows the last within TypeAheadResetMs. For example,
// "b" then "e" 400 ms later searches for "be", while a key after 2 s starts again from its own
// letter. Every printable key returns true, even when no name matches, and then the selection
// stays as it was.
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
        // Only the first match in list order is taken, and it becomes the sole selection and the
        // focus.
        ClearSelection();
        SetSelected(item, true);
        SetFocusedItem(item);
        ScrollIntoView(item);
        break;
    }
    return true;
}

// Every item is scanned, so the paths come out in list order.
QStringList TPictureListView::SelectedPaths() const {
    QStringList paths;
    for (int item = 0; item < ItemCount(); ++item) {
        if (IsSelected(item))
            paths.append(FullPath(item));
    }
    return paths;
}

// Item numbers outside the list are ignored.
void TPictureListView::OpenItem(int item) {
    if (item < 0 || item >= ItemCount())
        return;
    OpenOrWarn(QUrl::fromLocalFile(FullPath(item)),
               tr_("Could not open \"%1\".").arg(FileName(item)), window());
}

// Each selected file is tried on its own, so one failure does not stop the rest. The reasons are
// shown together after the reread, so the moved items are already gone from the list.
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
    // The plain text carries the paths, one per line, for programs that paste text.
    data->setText(paths.join(u'\n'));
    // GNOME's and other file managers' own form of "files to paste".
    data->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(data);
}

// The enabled states are fixed when the menu is made. Open, Copy and Move to Trash need any
// selection; Rename needs the focused item itself to be selected, since StartRename acts on the
// focus.
QMenu* TPictureListView::ItemMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    const int focused = FocusedItem();
    const bool any = SelectedCount() > 0;
    // Open goes through every selected item in list order, each through OpenItem, so each failure
    // gets its own message box.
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
