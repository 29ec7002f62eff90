#pragma once

#include "shell/model/mainwindowrules.h"
#include "shell/model/mainwindowstate.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QSlider;
class QSplitter;
class QToolBar;
class TAboutBox;
class TCaptionBand;
class TFolderForm;
class TFolderTree;
class TOptionsForm;
class TPictureListView;
class TPreviewView;
class TSession;
class TSortAndLanguageActions;

// The main window: folder tree with its caption band and the preview pane on the left, the
// picture list on the right, menus, two toolbars and the status bar. Created once at start;
// closing it saves its state and ends the program.
//
// Its widgets and actions are its own; tests reach them by object name (each one's name is
// set where it is made, e.g. "pictureList", "viewerAction", "statusLabel").
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Loads the options, restores the stored state and opens the start folder. The window
    // builds the session's print list from its ticks and keeps the session's multi-folder
    // switch. Arguments are the command line without the program name. The action module, made
    // before this window, puts its language and arrange-by actions into the menus and sorts this
    // window's list; without it those sub-menus stay empty.
    TMainForm(TSession& session, const QStringList& arguments,
              TSortAndLanguageActions* actionModule = nullptr, QWidget* parent = nullptr);
    ~TMainForm() override;

    TPictureListView& PictureList() const { return *pictureList_; }
    // The folder the list shows, ending in "/"; empty before any.
    const QString& CurrentFolder() const { return currentFolder_; }
    // The list style in force, as stored in "ListStyle".
    int ListStyle() const { return listStyle_; }
    // The picture the preview pane stands for (it may be switched off); empty for none.
    const QString& PreviewName() const { return previewName_; }
    const QString& PreviewPath() const { return previewPath_; }

    // The options dialog, which the window owns (as it does the about box and the new-folder
    // dialog); "Options..." shows it.
    TOptionsForm& OptionsDialog() const { return *optionsDialog_; }

    // The viewer opened by ViewerRequested has closed on an item (-1: it had nothing to show):
    // after "Viewer" (not after a slide show) the list follows it there unless several items
    // are selected.
    void ViewerClosed(int ended);

    // After a layout file was loaded: the list shows folder (when it names one) and ticks
    // exactly the pictures of MarkedPictures; then multi-folder mode and "Multiple Folders"
    // follow multiFolder. Leaving the old folder merges nothing into the loaded list.
    void SyncMainList(const QString& folder, bool multiFolder);
    // "-p FOLDER": every picture under the folder becomes the print list (progress in the
    // status bar), the list shows the first picture's folder with all its items ticked,
    // "Multiple Folders" goes on, and the layout window opens. With no picture found only
    // "Multiple Folders" goes on.
    void PrintFolderFromCommandLine(const QString& folder);

signals:
    // "Viewer" and "Slide Show": the full-screen viewer is to open at an item of the list,
    // with the slide show started when asked; whoever opens it reports back through
    // ViewerClosed.
    void ViewerRequested(int start, bool slideShow);
    // "Print Layout..." and "-p FOLDER": the layout window is to be shown modally over
    // MarkedPictures, with the folder of its pictures.
    void LayoutWindowRequested(const QString& currentDir);
    // Raised once, at the first activation (or once the shown window's event loop has run),
    // when the command line asks the layout window for something; the layout window carries
    // it out.
    void CommandLineRequested(const TCommandLineRequest& request);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Building (main.cpp, mainactions.cpp).
    void CreatePanes();
    QWidget* CreateLeftPane(QWidget* parent);
    void CreateStatusBar();
    void ConnectPictureList();
    void CreateActions();
    void SetShortcuts();
    void GroupListStyles();
    void CreateMenus();
    void CreateToolbars();
    // The language and arrange-by entries of the action module.
    void FillModuleMenus();

    // The first activation acts on the command line; later ones do nothing.
    void ActOnCommandLineOnce();

    // Stored state and list style (mainstate.cpp).
    void RestoreState(const TMainWindowState& state);
    TMainWindowState CurrentState() const;
    // Saves the window's state; reports a failed write and goes on, so the window still closes.
    void SaveStateAtClose();
    void ApplyListStyle(int style, bool rebuildColumns);
    void SwitchListStyle(int style);
    void SaveColumnState();
    void RestoreDetailColumns();
    void ThumbSizeChanged(int width);
    // Puts the thumbnail options in force in the picture list: the cell size (and the
    // slider) when it differs, the cache and loading switches, the caption switch.
    void ApplyThumbnailOptions();

    // Plain commands (mainactions.cpp).
    void ShowOptions();
    void ShowHelp();
    void ShowHomepage();
    void ShowAbout();
    void Refresh();
    void RebuildThumbnails();
    void AddNewFolder();
    void DeleteFolder();
    void TogglePreview();

    // Ticks, selection, multi-folder mode and the hand-over (mainmarks.cpp).
    void SelectAll();
    void SelectNone();
    void SelectMarked();
    void MarkAll();
    void UnmarkAll();
    void MarkSelected();
    void UnmarkSelected();
    void SetMultiFolderMode();
    // "Print Layout...": builds MarkedPictures from the ticks and shows the layout window.
    void PrintLayout();
    // Turns the current folder's ticks into MarkedPictures, with progress in the status bar.
    void CollectMarks();
    void ShowProgress(const QString& text, int count);
    void HideProgress();
    void ShowViewer();
    void ShowSlideShow();
    // "Viewer" is enabled exactly while the viewer can show something.
    void UpdateViewerAction();

    // What the list, the tree and the preview pane report (mainlist.cpp).
    void ListingFinished();
    void SelectionChanged();
    void ListKeyPressed(int key, bool autoRepeat, bool* doDefault);
    void LeavingFolder();
    void FolderShown(const QString& folder);
    // The tree asks for a folder; the one on view already is not listed again.
    void FolderChosen(const QString& folder);
    void ListUpdated();
    void ShowSortMarks();
    void UpdateFolderCaption();
    void PreviewClicked();
    // Loads previewPath_ when the pane is switched on.
    void ShowPreview();
    void ClearPreview();

    TCaptionBand* folderCaption_ = nullptr;
    TFolderTree* folderTree_ = nullptr;
    QSplitter* leftSplitter_ = nullptr;
    QFrame* previewPane_ = nullptr;
    TPreviewView* previewView_ = nullptr;
    QSplitter* mainSplitter_ = nullptr;
    QWidget* listPane_ = nullptr;
    TPictureListView* pictureList_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QSlider* thumbSizeSlider_ = nullptr;
    QToolBar* printToolBar_ = nullptr;
    QToolBar* viewToolBar_ = nullptr;
    QMenu* languageMenu_ = nullptr;
    QMenu* arrangeByMenu_ = nullptr;

    QAction* newFolderAction_ = nullptr;
    QAction* deleteFolderAction_ = nullptr;
    QAction* printLayoutAction_ = nullptr;
    QAction* optionsAction_ = nullptr;
    QAction* exitAction_ = nullptr;
    QAction* selectAllAction_ = nullptr;
    QAction* selectNoneAction_ = nullptr;
    QAction* selectMarkedAction_ = nullptr;
    QAction* markAllAction_ = nullptr;
    QAction* unmarkAllAction_ = nullptr;
    QAction* markSelectedAction_ = nullptr;
    QAction* unmarkSelectedAction_ = nullptr;
    QAction* listStyleAction_ = nullptr;
    QAction* detailsStyleAction_ = nullptr;
    QAction* thumbnailsStyleAction_ = nullptr;
    QAction* viewerAction_ = nullptr;
    QAction* slideShowAction_ = nullptr;
    QAction* previewAction_ = nullptr;
    QAction* refreshAction_ = nullptr;
    QAction* helpAction_ = nullptr;
    QAction* homepageAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* multiFolderAction_ = nullptr;
    QAction* rebuildThumbnailsAction_ = nullptr;

    uint8_t listStyle_ = 4;
    int32_t sortColumn_ = 0;
    uint8_t sortDir_ = 0;
    QString currentFolder_;
    QString previewName_;
    QString previewPath_;
    // The folder's count and size, which the status bar shows whenever no progress is on.
    QString folderStatus_;

    struct TColumnState {
        int32_t Width = 0;
        int32_t Position = 0;
        bool Visible = false;
    };
    std::array<TColumnState, 5> columnStates_{};
    bool columnStatesSaved_ = false;
    bool firstActivation_ = true;

    TSession& session_;
    std::unique_ptr<TAboutBox> aboutDialog_;
    std::unique_ptr<TFolderForm> newFolderDialog_;
    TOptionsForm* optionsDialog_ = nullptr; // a child of the window
    // Where the viewer opened by "Viewer" started; none while a slide show runs.
    std::optional<int> viewerStart_;
    QStringList arguments_;
    TSortAndLanguageActions* actionModule_;
    // The preview pane's height while it is hidden, so that closing stores what it had.
    int previewHeight_ = 300;
    // The hourglass is up from leaving a folder until the list has listed the next.
    bool busyCursor_ = false;
};
