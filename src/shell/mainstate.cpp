// The main window's stored state: what it restores at creation and saves at closing, and the
// list style with its column and sort memory.
#include "core/programoptions.h"
#include "core/session.h"
#include "platform/settingsstore.h"
#include "shell/main.h"
#include "shell/model/mainwindowrules.h"
#include "shell/model/thumbnails.h"
#include "shell/picturelist.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMessageBox>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <algorithm>

// Restores the main window's geometry, splitters, sort and list style from a stored state when the
// window is created, and at closing gathers them again and writes them with the display switches
// and the thumbnail size. A style change saves the details view's column widths, positions and
// visibility, together with the sort, into columnStates_, sortColumn_ and sortDir_.
// RestoreDetailColumns puts these back when the details view returns. The thumbnail size comes
// either from the slider through ThumbSizeChanged or from the options through
// ApplyThumbnailOptions, which moves the slider without triggering the slider's own handler.
void TMainForm::RestoreState(const TMainWindowState& state) {
    sortColumn_ = state.SortColumn;
    sortDir_ = state.SortDir;
    previewHeight_ = state.Split2;
    listStyle_ = state.ListStyle;

    // The geometry of every connected screen is collected, so that a place stored for a screen no
    // longer present can be moved onto one that is.
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    const QRect placed =
        PlaceOnScreens(QRect(state.Left, state.Top, state.Width, state.Height), screens);
    move(placed.topLeft());
    resize(placed.size());
    // The tree pane keeps its stored width and the list gets the rest, at least 100: a placed
    // width of 800 with Split1 300 gives 300 and 500.
    mainSplitter_->setSizes({state.Split1, std::max(placed.width() - state.Split1, 100)});
    // The preview keeps its stored height and the part above it gets the rest, at least 50: a
    // height of 600 with a preview of 300 gives 300 and 300.
    leftSplitter_->setSizes({std::max(placed.height() - previewHeight_, 50), previewHeight_});
    // Maximizing comes after the normal geometry has been set, so that geometry is the one the
    // window has when it is not maximized.
    if (state.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

TMainWindowState TMainForm::CurrentState() const {
    TMainWindowState state;
    // indexOf gives -1 when the window's screen is not in the list, and that is stored as 0.
    state.Monitor = std::max<int>(QGuiApplication::screens().indexOf(screen()), 0);
    state.Maximized = isMaximized();
    state.Top = y();
    state.Left = x();
    state.Height = height();
    state.Width = width();
    // If the splitter reports no sizes, 300 is stored.
    state.Split1 = mainSplitter_->sizes().value(0, 300);
    // While the preview pane is hidden, the last known height in previewHeight_ is stored instead
    // of the splitter's.
    state.Split2 = previewPane_->isVisible() ? leftSplitter_->sizes().value(1, previewHeight_)
                                             : previewHeight_;
    state.LastFolder = currentFolder_.toUtf8();
    state.ListStyle = listStyle_;
    state.SortColumn = pictureList_->SortColumn();
    // The list's sort direction enum is stored as a byte, 0 to 2.
    state.SortDir = static_cast<uint8_t>(pictureList_->SortDirection());
    return state;
}

void TMainForm::SaveStateAtClose() {
    try {
        TSettingsStore store;
        // The thumbnail size is the list's, which the slider may have changed.
        TOptions closing = session_.Options();
        closing.ThumbsWidth = pictureList_->ThumbnailSize().width();
        closing.ThumbsHeight = pictureList_->ThumbnailSize().height();
        // Both writes run inside WriteTogether. SpecificFolder of the options in force decides
        // whether the last folder is written or deleted.
        store.WriteTogether([&] {
            WriteMainWindowState(store, CurrentState(), session_.Options().SpecificFolder);
            // Only these six fields are written at closing; the two size fields take the list's
            // cell size from the copy above.
            WriteOptions(store, closing,
                         {&TOptions::ShowPicture, &TOptions::ShowFilename,
                          &TOptions::ShowExposureData, &TOptions::ShowFileData,
                          &TOptions::ThumbsWidth, &TOptions::ThumbsHeight});
        });
    } catch (const SettingsWriteError& error) {
        // A write failure is shown to the user, and closing goes on.
        QMessageBox::warning(this, QApplication::applicationDisplayName(),
                             QString::fromStdString(error.what()));
    }
    // The print lists are cleared whether or not the settings were written.
    session_.ClearPrintLists();
}

void TMainForm::SwitchListStyle(int style) {
    // The column state is saved before listStyle_ changes, because SaveColumnState reads the
    // columns only while the current style is details.
    SaveColumnState();
    listStyle_ = static_cast<uint8_t>(style);
    // Columns are rebuilt only when switching to details.
    ApplyListStyle(style, style == lsDetails);
}

void TMainForm::ApplyListStyle(int style, bool rebuildColumns) {
    pictureList_->SetViewStyle(style);
    if (style == lsThumbnails)
        thumbnailsStyleAction_->setChecked(true);
    else if (style == lsList)
        listStyleAction_->setChecked(true);
    else
        detailsStyleAction_->setChecked(true);
    // The size slider and the rebuild command only apply to thumbnails.
    thumbSizeSlider_->setEnabled(style == lsThumbnails);
    rebuildThumbnailsAction_->setEnabled(style == lsThumbnails);
    if (style != lsThumbnails && style != lsList && rebuildColumns)
        RestoreDetailColumns();
}

void TMainForm::SaveColumnState() {
    // Nothing is saved while no folder is shown.
    if (pictureList_->RootFolder().isEmpty())
        return;
    if (listStyle_ == lsDetails) {
        columnStatesSaved_ = true;
        // Only as many columns as both the view and columnStates_ hold are copied, so neither is
        // read past its end.
        const int count = std::min<int>(pictureList_->ColumnCount(), columnStates_.size());
        for (int i = 0; i < count; ++i) {
            const TPictureListView::ColumnState column = pictureList_->Column(i);
            columnStates_[i] = {column.Width, column.Position, column.Visible};
        }
    }
    // The sort is saved in every style, not only in details.
    sortColumn_ = pictureList_->SortColumn();
    sortDir_ = static_cast<uint8_t>(pictureList_->SortDirection());
}

void TMainForm::RestoreDetailColumns() {
    if (pictureList_->RootFolder().isEmpty() || listStyle_ != lsDetails)
        return;
    const int count = pictureList_->ColumnCount();
    if (columnStatesSaved_) {
        // The copy count is the smaller of the view's columns and the saved ones, as in
        // SaveColumnState.
        for (int i = 0; i < std::min<int>(count, columnStates_.size()); ++i)
            pictureList_->SetColumn(
                i, {columnStates_[i].Width, columnStates_[i].Position, columnStates_[i].Visible});
    }
    // The saved sort column is used only if the view has it. For example, a saved column 5 with 4
    // columns falls back to the view's current column with no direction.
    if (count > sortColumn_)
        pictureList_->SetDefaultSort(sortColumn_, sortDir_);
    else
        pictureList_->SetDefaultSort(pictureList_->SortColumn(), sdNone);
}

void TMainForm::ThumbSizeChanged(int width) {
    // The height follows the width through the stored aspect: width 125 with aspect 1.144 gives
    // 143.
    pictureList_->SetThumbnailSize(
        QSize(width, ThumbHeightFor(width, session_.Options().ThumbsAspect)));
    // Focus ends on the list's own widget and leaves the slider.
    listPane_->setFocus();
    pictureList_->FocusWidget()->setFocus();
}

void TMainForm::ApplyThumbnailOptions() {
    const QSize cell(session_.Options().ThumbsWidth, session_.Options().ThumbsHeight);
    // If the list already has the stored cell size, the slider and the size are left alone.
    if (pictureList_->ThumbnailSize() != cell) {
        // The slider's own handler would work the height out from the width again.
        {
            // The blocker lasts only for this block, so the slider's later signals reach its
            // handler again.
            const QSignalBlocker detached(thumbSizeSlider_);
            thumbSizeSlider_->setValue(cell.width());
        }
        pictureList_->SetThumbnailSize(cell);
    }
    // The thumbnail options and caption hiding are applied whether or not the size changed.
    pictureList_->SetThumbnailOptions(ThumbnailOptionsFromSettings(session_.Options()));
    pictureList_->SetHideCaptions(session_.Options().ThumbsHideCaptions);
}
