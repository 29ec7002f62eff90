#pragma once

#include "shell/model/mainwindowrules.h"
#include "shell/model/mainwindowstate.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QActionGroup;
class QDialog;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QSlider;
class QSplitter;
class QToolBar;
class TCaptionBand;
class TFolderTree;
class TPictureListView;
class TPreviewView;

// The main window: folder tree with its caption band and the preview pane on the left, the
// picture list on the right, menus, two toolbars and the status bar. Created once at start;
// closing it saves its state and ends the program.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Runs the creation steps: loads the options, restores the stored state and opens the
    // start folder. Arguments are the command line without the program name.
    explicit TMainForm(const QStringList& arguments, QWidget* parent = nullptr);

    // Components.
    QWidget* paLeft;
    TCaptionBand* nlDirectory;
    TFolderTree* ShellTree;
    QSplitter* Splitter2;
    QFrame* paPreviewPane;
    TPreviewView* ImageEnView1;
    QSplitter* Splitter1;
    QWidget* paMain;
    TPictureListView* ShellList;
    QProgressBar* ProgressBar1;
    QLabel* StatusPanel;
    QSlider* tbThumbsize;
    QToolBar* tbPrint;
    QToolBar* tbView;
    QMenu* mnLanguage;
    QMenu* mnArrangeBy;

    // Actions.
    QAction* acAddNewFolder;
    QAction* acDeleteFolder;
    QAction* acPrintLayout;
    QAction* acOptions;
    QAction* acExit;
    QAction* acSelectAll;
    QAction* acSelectNone;
    QAction* acSelectMarkedFiles;
    QAction* acMarkAll;
    QAction* acMarkNone;
    QAction* acMarkSelectedFiles;
    QAction* acUnmarkSelectedFiles;
    QAction* acList;
    QAction* acFileDetails;
    QAction* acThumbnails;
    QAction* acFullscreen;
    QAction* acSlideShow;
    QAction* acPicturePreview;
    QAction* acRefresh;
    QAction* acContents;
    QAction* acHomepage;
    QAction* acAbout;
    QAction* acMultifolder;
    QAction* acRebuildThumbnails;

    // Fields.
    uint8_t ListStyle = 4;
    int32_t SortColumn = 0;
    uint8_t SortDir = 0;
    QString CurrentFolder; // the folder the list shows, ending in "/"
    QString PreviewName;
    QString PreviewPath;
    QString StatusText;

    // The window's first activation acts on the command line; later ones do nothing. A window
    // that is shown but never activated acts on it once the event loop has run.
    void FormActivate();
    // Saves the window's state; reports a failed write and goes on, so the window still closes.
    void FormClose();

    void ApplyListStyle(int style, bool rebuildColumns);
    void SaveColumnState();

    // The preview pane: ShowPreview loads PreviewPath (when the pane is switched on),
    // ClearPreview forgets it.
    void ShowPreview();
    void ClearPreview();

    // Opens the full-screen viewer at an item of the list, with the slide show started when
    // asked, and returns once it has closed: the item it ended on, or -1 when it had nothing
    // to show. Set by the program's entry; without it "Viewer" and "Slide Show" do nothing.
    std::function<int(int start, bool slideShow)> OpenViewer;
    void acFullscreenExecute();
    void acSlideShowExecute();

    // "Print Layout...": builds MarkedPictures from the ticks and shows the layout window.
    void acPrintLayoutExecute();
    // Shows the layout window modally over MarkedPictures, with the folder of its pictures;
    // set by the program's entry, which alone knows the layout window.
    std::function<void(const QString& currentDir)> ShowLayoutWindow;

    // Puts the thumbnail options in force in the picture list: the cell size (and the
    // slider) when it differs, the cache and loading switches, the caption switch.
    void ApplyThumbnailOptions();

    // Runs the options dialog; tests answer it instead of waiting in its loop.
    std::function<int(QDialog& dialog)> RunDialog;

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
    // Raised once, at the first activation (or once the shown window's event loop has run),
    // when the command line asks the layout window for something; the layout window carries
    // it out.
    void CommandLineRequested(const TCommandLineRequest& request);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolbars();
    void CreatePanes();
    // Puts the stored state on the window.
    void RestoreState(const TMainWindowState& state);
    // The state to store at closing.
    TMainWindowState CurrentState() const;

    void acListExecute();
    void acFileDetailsExecute();
    void acThumbnailsExecute();
    void tbThumbsizeChange(int position);
    void acPicturePreviewExecute();
    void acRefreshExecute();
    void acExitExecute();
    void acContentsExecute();
    void acHomepageExecute();
    void acAboutExecute();
    void acOptionsExecute();
    void acRebuildThumbnailsExecute();
    void acAddNewFolderExecute();
    void acDeleteFolderExecute();
    void acSelectAllExecute();
    void acSelectNoneExecute();
    void acSelectMarkedFilesExecute();
    void acMarkAllExecute();
    void acMarkNoneExecute();
    void acMarkSelectedFilesExecute();
    void acUnmarkSelectedFilesExecute();
    void acMultifolderExecute();
    void ImageEnView1Click();
    void ShellListCustomColumnAdd();
    void ShellListEnumFinished();
    void ShellListItemSelectionsChanged();
    void ShellListKeyAction(int key, bool autoRepeat, bool* doDefault);
    void ShellListRootChanging();
    void ShellListRootChange(const QString& folder);
    void ShellListEndUpdate();
    void ShellListSortEnd();
    void UpdateFolderCaption();
    // "Viewer" is enabled exactly while the viewer can show something.
    void UpdateViewerAction();
    // Turns the current folder's ticks into MarkedPictures, with progress in the status bar.
    void CollectMarks(bool multiFolder);
    void FillModuleMenus();

    struct TColumnState {
        int32_t Width = 0;
        int32_t Position = 0;
        bool Visible = false;
    };
    std::array<TColumnState, 5> ColumnStates{};
    bool ColumnStatesSaved = false;
    bool FirstActivation = true;

    QStringList arguments_;
    // The preview pane's height while it is hidden, so that closing stores what it had.
    int previewHeight_ = 300;
    // The hourglass is up from leaving a folder until the list has listed the next.
    bool busyCursor_ = false;
};

extern TMainForm* MainForm;
