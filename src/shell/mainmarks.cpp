// The main window's ticks and selection commands, multi-folder mode, and the hand-over of
// the ticked pictures to the layout window and of the list to the viewer.
#include "core/programoptions.h"
#include "core/session.h"
#include "platform/i18n.h"
#include "shell/main.h"
#include "shell/model/mainwindowrules.h"
#include "shell/model/picturelistmodel.h"
#include "shell/picturelist.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>
#include <utility>

// Handles the main window's selection and tick commands and its multi-folder switch, and passes
// the ticked pictures to the layout window and a list position to the viewer. Ticks live in the
// picture list model and are rewritten in bulk through SetTicks, which takes a per-row predicate;
// selection lives in the list view. CollectMarks turns the ticks into the session's marked list
// and shows progress through ShowProgress and HideProgress; PrintLayout calls it before asking for
// the layout window. ShowViewer stores the starting item in viewerStart_ so that ViewerClosed can
// move the list to where the viewer stopped; ShowSlideShow clears it, so a slide show never moves
// the list.
void TMainForm::SelectAll() {
    pictureList_->SelectAll();
    // Focus goes to the list only when it has items, so Select All in an empty list leaves focus
    // where it was.
    if (pictureList_->ItemCount() > 0)
        pictureList_->FocusWidget()->setFocus();
}

void TMainForm::SelectNone() {
    pictureList_->ClearSelection();
}

void TMainForm::SelectMarked() {
    // Ticked items are added to the selection; what is already selected stays selected.
    for (int item = 0; item < pictureList_->ItemCount(); ++item) {
        if (pictureList_->IsTicked(item))
            pictureList_->SetSelected(item, true);
    }
    if (pictureList_->SelectedCount() > 0)
        pictureList_->FocusWidget()->setFocus();
}

void TMainForm::MarkAll() {
    // SetTicks overwrites every row and sends one change signal for the whole name column, not one
    // per row.
    pictureList_->Model()->SetTicks([](int) { return true; });
}

void TMainForm::UnmarkAll() {
    pictureList_->Model()->SetTicks([](int) { return false; });
}

void TMainForm::MarkSelected() {
    TPictureListModel* model = pictureList_->Model();
    // The predicate reads the row's old tick before SetTicks overwrites it, so existing ticks are
    // kept and selected rows are added.
    model->SetTicks([this, model](int item) {
        return model->IsTicked(item) || pictureList_->IsSelected(item);
    });
}

void TMainForm::UnmarkSelected() {
    TPictureListModel* model = pictureList_->Model();
    // Only selected rows lose their tick; unselected rows keep theirs.
    model->SetTicks([this, model](int item) {
        return model->IsTicked(item) && !pictureList_->IsSelected(item);
    });
}

void TMainForm::SetMultiFolderMode() {
    session_.SetMultiFolderMode(multiFolderAction_->isChecked());
}

void TMainForm::PrintLayout() {
    // The marked list is rebuilt from the current ticks first, so the layout window gets this
    // folder's latest choices.
    CollectMarks();
    // Nothing ticked still opens the layout window, with an empty list.
    emit LayoutWindowRequested(WithoutTrailingSlash(pictureList_->RootFolder()));
}

void TMainForm::SyncMainList(const QString& folder, bool multiFolder) {
    session_.SetMultiFolderMode(false);
    // The list browses only to a folder that exists and differs from the root it already shows.
    if (!folder.isEmpty() && QFileInfo(folder).isDir() &&
        QDir::cleanPath(folder) != pictureList_->RootFolder())
        pictureList_->BrowseTo(folder);
    // Each listed picture whose full path is in the marked list is ticked and every other row is
    // unticked, so ticks removed in the layout window also disappear here.
    ApplyMarkedTicks(*pictureList_->Model(), session_.MarkedPictures());
    // The requested mode is set only after the ticks are applied, and the menu action is made to
    // match it.
    session_.SetMultiFolderMode(multiFolder);
    multiFolderAction_->setChecked(multiFolder);
}

void TMainForm::PrintFolderFromCommandLine(const QString& folder) {
    // Pending events run before the search for pictures, which may take a while.
    QApplication::processEvents();
    QStringList found;
    CollectPictureFiles(folder, found, PictureExtensions());
    if (!found.isEmpty()) {
        // The list moves to the folder of the first file found and every item there is ticked.
        pictureList_->BrowseTo(QFileInfo(found.first()).path());
        pictureList_->Model()->SetTicks([](int) { return true; });
        ShowProgress(tr_("Preparing list of pictures..."), static_cast<int>(found.size()));
    }
    // Multi-folder mode is switched on even when nothing is found; only then does the method
    // return.
    session_.SetMultiFolderMode(true);
    multiFolderAction_->setChecked(true);
    if (found.isEmpty())
        return;
    // Each found file gets a new record in the marked list. The bar moves one step per file, and
    // the status bar is repainted because the loop does not return to the event loop.
    for (const QString& path : std::as_const(found)) {
        TPictureRec rec;
        InitPictureRec(rec, path);
        session_.AppendToMarkedPictures(std::move(rec));
        progressBar_->setValue(progressBar_->value() + 1);
        statusBar()->repaint();
    }
    HideProgress();
    // The layout window is given the folder part of the first file found.
    emit LayoutWindowRequested(FolderPart(found.first()));
}

void TMainForm::CollectMarks() {
    // The session passes its marked list, a pool and the multi-folder flag to the callback, which
    // fills the marked list from the list model's ticks.
    session_.RebuildMarkedPictures(
        [this](TPictureList& marked, TPictureList& pool, bool multiFolder) {
            CollectMarkedPictures(
                *pictureList_->Model(), marked, pool, multiFolder, [this](int position, int count) {
                    // Position 0 comes once, before the first picture, and carries the total;
                    // later calls only move the bar.
                    if (position == 0)
                        ShowProgress(tr_("Preparing list of marked pictures..."), count);
                    progressBar_->setValue(position);
                });
        });
    // The bar is visible only if ShowProgress ran, which needs at least one ticked picture.
    if (!progressBar_->isHidden())
        HideProgress();
}

void TMainForm::ShowProgress(const QString& text, int count) {
    statusLabel_->setText(text);
    // repaint draws the label at once, because the caller's loop does not return to the event loop
    // until it has finished.
    statusLabel_->repaint();
    progressBar_->setRange(0, count);
    progressBar_->setValue(0);
    progressBar_->show();
}

void TMainForm::HideProgress() {
    progressBar_->hide();
    // The folder's own status text, kept in folderStatus_, comes back.
    statusLabel_->setText(folderStatus_);
}

void TMainForm::UpdateViewerAction() {
    viewerAction_->setEnabled(pictureList_->ItemCount() > 0);
}

void TMainForm::ShowViewer() {
    if (pictureList_->ItemCount() == 0)
        return;
    // A negative FirstSelected is raised to 0, so the viewer starts at the first item.
    const int start = std::max(pictureList_->FirstSelected(), 0);
    // Kept so that ViewerClosed can tell whether the viewer moved away from where it started.
    viewerStart_ = start;
    emit ViewerRequested(start, false);
}

void TMainForm::ViewerClosed(int ended) {
    // std::exchange reads the start and clears it in one step, so a second close, or a close after
    // a slide show, does nothing. Example: start 3, end 7, 10 items, one selected: the list moves
    // to 7.
    const std::optional<int> start = std::exchange(viewerStart_, std::nullopt);
    if (!start ||
        !ListFollowsViewer(*start, ended, pictureList_->ItemCount(), pictureList_->SelectedCount()))
        return;
    // The selection is cleared first, so only the item the viewer ended on is selected, focused
    // and scrolled into view.
    pictureList_->ClearSelection();
    pictureList_->SetFocusedItem(ended);
    pictureList_->SetSelected(ended, true);
    pictureList_->FocusWidget()->setFocus();
    pictureList_->ScrollIntoView(ended);
}

void TMainForm::ShowSlideShow() {
    if (pictureList_->ItemCount() == 0)
        return;
    // Clearing the start makes ViewerClosed ignore the end of a slide show.
    viewerStart_.reset();
    emit ViewerRequested(std::max(pictureList_->FirstSelected(), 0), true);
}
