// What the main window does when its picture list, folder tree or preview pane report.
#include "core/programoptions.h"
#include "core/session.h"
#include "platform/i18n.h"
#include "platform/widgets/captionband.h"
#include "shell/foldertree.h"
#include "shell/main.h"
#include "shell/model/picturelistmodel.h"
#include "shell/picturelist.h"
#include "shell/previewpane.h"
#include "shell/sortandlanguageactions.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>

// Runs when the list has finished listing a folder. In multi-folder mode it ticks again those
// pictures already in MarkedPictures, so ticks made before leaving a folder show when coming back.
void TMainForm::ListingFinished() {
    const int count = pictureList_->ItemCount();
    // The caption band is greyed out for a folder without items.
    folderCaption_->setEnabled(count > 0);
    if (pictureList_->SelectedCount() == 0)
        ClearPreview();
    folderStatus_ = FolderStatusText(count, pictureList_->Model()->TotalSize(),
                                     pictureList_->Model()->LeftOutCount());
    UpdateViewerAction();
    statusLabel_->setText(folderStatus_);
    if (session_.MultiFolderMode())
        ApplyMarkedTicks(*pictureList_->Model(), session_.MarkedPictures());
}

void TMainForm::SelectionChanged() {
    const int focused = pictureList_->FocusedItem();
    // Only a focused item that is also selected moves the preview; focus without selection leaves
    // it as it was.
    if (focused < 0 || !pictureList_->IsSelected(focused))
        return;
    previewName_ = pictureList_->FileName(focused);
    previewPath_ = pictureList_->FullPath(focused);
    // For a file no longer on disk, the name and path change but the pane keeps what it showed.
    if (QFileInfo::exists(previewPath_))
        ShowPreview();
}

void TMainForm::ShowPreview() {
    // Cleared first, so a failed or skipped load leaves the pane empty, not showing the previous
    // picture.
    previewView_->Clear();
    if (previewName_.isEmpty()) {
        ClearPreview();
        return;
    }
    // With the pane switched off, the name and path are kept but nothing is loaded; TogglePreview
    // calls this again when the pane is turned on.
    if (session_.Options().ShowPicture)
        previewView_->Load(previewPath_);
}

void TMainForm::ClearPreview() {
    previewName_.clear();
    previewPath_.clear();
    previewView_->Clear();
}

void TMainForm::PreviewClicked() {
    if (viewerAction_->isEnabled())
        viewerAction_->trigger();
}

// Enter opens the viewer; Space ticks or unticks the focused picture, once per press.
void TMainForm::ListKeyPressed(int key, bool autoRepeat, bool* doDefault) {
    // While an item is being renamed, keys go to the editor untouched.
    if (pictureList_->IsEditing())
        return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        *doDefault = false;
        if (viewerAction_->isEnabled())
            viewerAction_->trigger();
    } else if (key == Qt::Key_Space && !autoRepeat) {
        const int focused = pictureList_->FocusedItem();
        if (focused >= 0)
            pictureList_->SetTicked(focused, !pictureList_->IsTicked(focused));
    }
}

void TMainForm::LeavingFolder() {
    // Nothing happens while the window is hidden, so the constructor's first BrowseTo neither
    // collects marks nor raises the busy cursor.
    if (!isVisible())
        return;
    // A folder that is gone (deleted with "Delete folder") has no pictures left to print.
    if (session_.MultiFolderMode() && QFileInfo(pictureList_->RootFolder()).isDir())
        CollectMarks();
    SaveColumnState();
    // Override cursors stack; the flag keeps to one push so that ListUpdated's single restore
    // takes it down.
    if (!busyCursor_) {
        busyCursor_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

void TMainForm::ListUpdated() {
    if (busyCursor_) {
        busyCursor_ = false;
        QApplication::restoreOverrideCursor();
    }
}

void TMainForm::ShowSortMarks() {
    if (actionModule_)
        actionModule_->ShowSortMarks(pictureList_->SortColumn(), pictureList_->SortDirection());
}

void TMainForm::FolderShown(const QString& folder) {
    // currentFolder_ always ends in "/", so "/a/b" and "/a/b/" count as one folder and the caption
    // is redrawn only on a real change.
    const QString withSlash = folder.endsWith(u'/') ? folder : folder + u'/';
    if (withSlash != currentFolder_) {
        currentFolder_ = withSlash;
        UpdateFolderCaption();
    }
    folderTree_->ShowFolder(folder);
}

void TMainForm::FolderChosen(const QString& folder) {
    // cleanPath drops a trailing slash and "." parts before the folder is compared with the list's
    // root.
    if (QDir::cleanPath(folder) != pictureList_->RootFolder())
        pictureList_->BrowseTo(folder);
}

void TMainForm::UpdateFolderCaption() {
    const QString folder = pictureList_->RootFolder();
    if (folder.isEmpty()) {
        folderCaption_->SetCaption(QString());
        folderCaption_->SetGlyph(QIcon());
        return;
    }
    const QString name =
        folder == QLatin1String("/") ? tr_("File System") : QFileInfo(folder).fileName();
    folderCaption_->SetCaption(u' ' + name);
    folderCaption_->SetGlyph(QFileIconProvider().icon(QFileIconProvider::Folder));
}
