/*
 * Builds the main window and brings it to its starting state. The constructor first creates the
 * actions, panes, menus and toolbars. It then loads the options, restores the stored window state,
 * and browses the picture list to a start folder chosen from the command line, the options and the
 * last folder. The picture list's signals feed the window's handlers, which update the caption,
 * status bar, preview and cursor. The command line is acted on once: at the first activation, or
 * just after the first show if that comes sooner. Closing saves the state.
 */
#include "shell/main.h"

#include "core/programoptions.h"
#include "core/session.h"
#include "platform/buildinfo.h"
#include "platform/i18n.h"
#include "platform/settingsstore.h"
#include "platform/widgets/captionband.h"
#include "shell/about.h"
#include "shell/folder.h"
#include "shell/foldertree.h"
#include "shell/model/picturelistmodel.h"
#include "shell/model/thumbnails.h"
#include "shell/options.h"
#include "shell/picturelist.h"
#include "shell/previewpane.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

TMainForm::TMainForm(TSession& session, const QStringList& arguments,
                     TSortAndLanguageActions* actionModule, QWidget* parent)
    : QMainWindow(parent), session_(session), aboutDialog_(std::make_unique<TAboutBox>()),
      newFolderDialog_(std::make_unique<TFolderForm>()),
      optionsDialog_(new TOptionsForm(session, this)), arguments_(arguments),
      actionModule_(actionModule) {
    setObjectName(QStringLiteral("MainForm"));
    // A full options change re-applies size, cache, loading and caption switches; a change of
    // cache folder only refreshes the thumbnail options.
    connect(optionsDialog_, &TOptionsForm::OptionsApplied, this, &TMainForm::ApplyThumbnailOptions);
    connect(optionsDialog_, &TOptionsForm::CacheFolderApplied, this, [this] {
        pictureList_->SetThumbnailOptions(ThumbnailOptionsFromSettings(session_.Options()));
    });
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Order matters: menus must exist before FillModuleMenus fills their sub-menus, the panes must
    // exist before it hands over the picture list, and CreateToolbars makes the slider that is set
    // further down.
    CreateActions();
    CreatePanes();
    CreateMenus();
    CreateToolbars();
    FillModuleMenus();

    // Everything below reads session_.Options(), so the options are loaded only after the widgets
    // exist but before any of them is set up.
    session_.LoadOptions();

    const QScreen* primary = QGuiApplication::primaryScreen();
    // With no primary screen, a 1024x768 screen is assumed for reading the stored state.
    const TMainWindowState state =
        ReadMainWindowState(TSettingsStore(), primary ? primary->size() : QSize(1024, 768),
                            session_.Options().SpecificFolder);
    RestoreState(state);

    folderTree_->Activate();
    // ChooseStartFolder is given every candidate at once: the arguments, the specific and startup
    // folder options, the last folder shown and the pictures folder.
    pictureList_->BrowseTo(ChooseStartFolder(arguments_, session_.Options().SpecificFolder,
                                             session_.Options().StartupFolder, state.LastFolder,
                                             MyPicturesFolder()));
    session_.SetMultiFolderMode(false);

    {
        // The blocker keeps valueChanged from reaching ThumbSizeChanged while the slider takes the
        // stored width; the size is set on the list directly on the next lines instead. The
        // blocker ends with the braces.
        const QSignalBlocker detached(thumbSizeSlider_);
        thumbSizeSlider_->setValue(session_.Options().ThumbsWidth);
    }
    pictureList_->SetThumbnailSize(
        QSize(session_.Options().ThumbsWidth, session_.Options().ThumbsHeight));
    pictureList_->SetThumbnailOptions(ThumbnailOptionsFromSettings(session_.Options()));
    pictureList_->SetHideCaptions(session_.Options().ThumbsHideCaptions);

    // Only the list and thumbnail styles take the stored sort as default; the details style gets
    // its stored columns back after the style is applied.
    if (listStyle_ == lsThumbnails || listStyle_ == lsList)
        pictureList_->SetDefaultSort(sortColumn_, sortDir_);
    ApplyListStyle(listStyle_, false);
    if (listStyle_ != lsThumbnails && listStyle_ != lsList)
        RestoreDetailColumns();
    ShowSortMarks();

    // setChecked emits toggled, not triggered, so TogglePreview is not run here; the pane's
    // visibility is set by hand to match.
    previewAction_->setChecked(session_.Options().ShowPicture);
    previewPane_->setVisible(session_.Options().ShowPicture);

    setWindowTitle(QStringLiteral("Quillane " QUILLANE_CAPTION_VERSION));
    session_.ClearPrintLists();
    // Run last, since the caption is read from the list's root folder, which BrowseTo has just
    // set.
    UpdateFolderCaption();
}

TMainForm::~TMainForm() = default;

void TMainForm::CreatePanes() {
    mainSplitter_ = new QSplitter(Qt::Horizontal, this);
    mainSplitter_->setObjectName(QStringLiteral("mainSplitter"));
    mainSplitter_->setChildrenCollapsible(false);
    setCentralWidget(mainSplitter_);

    // The left pane is made first, so it is splitter index 0; the stretch factors below keep its
    // width on resize and give all extra width to the list at index 1.
    CreateLeftPane(mainSplitter_);

    listPane_ = new QWidget(mainSplitter_);
    listPane_->setMinimumWidth(100);
    auto* listLayout = new QVBoxLayout(listPane_);
    listLayout->setContentsMargins(0, 0, 0, 0);
    pictureList_ = new TPictureListView(listPane_);
    pictureList_->setObjectName(QStringLiteral("pictureList"));
    listLayout->addWidget(pictureList_);
    mainSplitter_->setStretchFactor(0, 0);
    mainSplitter_->setStretchFactor(1, 1);

    // Needs both the folder tree from CreateLeftPane and the picture list just made.
    ConnectPictureList();
    CreateStatusBar();
}

// The caption band over the folder tree, and the preview pane below it.
QWidget* TMainForm::CreateLeftPane(QWidget* parent) {
    auto* pane = new QWidget(parent);
    pane->setMinimumWidth(100);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    folderCaption_ = new TCaptionBand(pane);
    folderCaption_->setObjectName(QStringLiteral("folderCaption"));
    layout->addWidget(folderCaption_);
    leftSplitter_ = new QSplitter(Qt::Vertical, pane);
    leftSplitter_->setObjectName(QStringLiteral("leftSplitter"));
    leftSplitter_->setChildrenCollapsible(false);
    layout->addWidget(leftSplitter_, 1);
    folderTree_ = new TFolderTree(leftSplitter_);
    folderTree_->setObjectName(QStringLiteral("folderTree"));
    folderTree_->setMinimumHeight(50);
    previewPane_ = new QFrame(leftSplitter_);
    previewPane_->setObjectName(QStringLiteral("previewPane"));
    previewPane_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    previewPane_->setMinimumSize(100, 50);
    auto* previewLayout = new QVBoxLayout(previewPane_);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewView_ = new TPreviewView(previewPane_);
    previewView_->setObjectName(QStringLiteral("previewView"));
    previewLayout->addWidget(previewView_);
    connect(previewView_, &TPreviewView::Clicked, this, &TMainForm::PreviewClicked);
    // On a height change the tree takes it all; the preview pane keeps its height.
    leftSplitter_->setStretchFactor(0, 1);
    leftSplitter_->setStretchFactor(1, 0);
    // Index 1 is the preview pane; value() falls back to the height already kept if the splitter
    // has no second size.
    connect(leftSplitter_, &QSplitter::splitterMoved, this,
            [this] { previewHeight_ = leftSplitter_->sizes().value(1, previewHeight_); });
    return pane;
}

void TMainForm::ConnectPictureList() {
    connect(folderTree_, &TFolderTree::FolderChosen, this, &TMainForm::FolderChosen);
    // Changing folder is reported in two steps: RootChanging before the old folder is left (marks
    // collected, busy cursor on), RootChange once the new one is shown; EndUpdate takes the cursor
    // back down.
    connect(pictureList_, &TPictureListView::RootChanging, this, &TMainForm::LeavingFolder);
    connect(pictureList_, &TPictureListView::RootChange, this, &TMainForm::FolderShown);
    connect(pictureList_, &TPictureListView::EnumFinished, this, &TMainForm::ListingFinished);
    connect(pictureList_, &TPictureListView::ItemSelectionsChanged, this,
            &TMainForm::SelectionChanged);
    connect(pictureList_, &TPictureListView::KeyAction, this, &TMainForm::ListKeyPressed);
    connect(pictureList_, &TPictureListView::EndUpdate, this, &TMainForm::ListUpdated);
    connect(pictureList_, &TPictureListView::SortEnd, this, &TMainForm::ShowSortMarks);
}

// A progress bar for the slow collections, then the folder's status text.
void TMainForm::CreateStatusBar() {
    auto* progressPanel = new QWidget(this);
    // The panel keeps its 200 pixels even while the bar is hidden, so the status text does not
    // jump when progress shows.
    progressPanel->setFixedWidth(200);
    auto* progressLayout = new QVBoxLayout(progressPanel);
    progressLayout->setContentsMargins(2, 0, 2, 0);
    progressBar_ = new QProgressBar(progressPanel);
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    progressBar_->setTextVisible(false);
    progressBar_->hide();
    progressLayout->addWidget(progressBar_);
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    statusBar()->addWidget(progressPanel);
    // Stretch 1 gives the status text the rest of the bar.
    statusBar()->addWidget(statusLabel_, 1);
}

bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        // Called on every activation; only the first one does anything.
        ActOnCommandLineOnce();
        // Back from another program, which may have moved or deleted the folder on view
        // where no watch could see it (below a closed node of the tree).
        pictureList_->Model()->LeaveGoneFolder();
    }
    return QMainWindow::event(event);
}

// Without a window manager, or on a desktop that prevents focus stealing, the window may never
// be activated: the command line is then acted on once the window is up and the event loop
// has run, whichever comes first.
void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A zero timeout runs once control is back in the event loop; if the window was activated
    // meanwhile, the flag is already false and the call returns at once.
    if (firstActivation_)
        QTimer::singleShot(0, this, &TMainForm::ActOnCommandLineOnce);
}

void TMainForm::ActOnCommandLineOnce() {
    if (!firstActivation_)
        return;
    // The flag is cleared before the request is dispatched, so an activation raised while it is
    // handled does not act on the command line a second time.
    firstActivation_ = false;
    const TCommandLineRequest request = DispatchCommandLine(arguments_);
    // A command line that asks for nothing emits no signal.
    if (request.Action != TCommandLineRequest::None)
        emit CommandLineRequested(request);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // The state is saved before the event is accepted; a failed write does not stop the close.
    SaveStateAtClose();
    event->accept();
}
