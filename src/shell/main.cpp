#include "shell/main.h"

#include "core/options.h"
#include "core/picturerec.h"
#include "platform/buildinfo.h"
#include "platform/fileops.h"
#include "platform/i18n.h"
#include "platform/settingsstore.h"
#include "platform/widgets/captionband.h"
#include "shell/about.h"
#include "shell/accesskeys.h"
#include "shell/folder.h"
#include "shell/foldertree.h"
#include "shell/generalactions.h"
#include "shell/glyphs.h"
#include "shell/help.h"
#include "shell/homepage.h"
#include "shell/model/picturelistmodel.h"
#include "shell/model/thumbnails.h"
#include "shell/options.h"
#include "shell/picturelist.h"
#include "shell/preview.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <initializer_list>
#include <utility>

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), arguments_(arguments) {
    setObjectName(QStringLiteral("MainForm"));
    RunDialog = [](QDialog& dialog) { return dialog.exec(); };
    setContextMenuPolicy(Qt::PreventContextMenu);
    CreateActions();
    CreatePanes();
    CreateMenus();
    CreateToolbars();
    FillModuleMenus();

    LoadOptions();

    const QScreen* primary = QGuiApplication::primaryScreen();
    const TMainWindowState state = ReadMainWindowState(
        TSettingsStore(), primary ? primary->size() : QSize(1024, 768), Options.SpecificFolder);
    RestoreState(state);

    ShellTree->Activate();
    ShellList->BrowseTo(ChooseStartFolder(arguments_, Options.SpecificFolder, Options.StartupFolder,
                                          state.LastFolder, MyPicturesFolder()));
    MultiFolderMode = false;

    {
        const QSignalBlocker detached(tbThumbsize);
        tbThumbsize->setValue(Options.ThumbsWidth);
    }
    ShellList->SetThumbnailSize(QSize(Options.ThumbsWidth, Options.ThumbsHeight));
    ShellList->SetThumbnailOptions(ThumbnailOptionsFromSettings(Options));
    ShellList->SetHideCaptions(Options.ThumbsHideCaptions);

    if (ListStyle == lsThumbnails || ListStyle == lsList)
        ShellList->SetDefaultSort(SortColumn, SortDir);
    ApplyListStyle(ListStyle, false);
    if (ListStyle != lsThumbnails && ListStyle != lsList)
        ShellListCustomColumnAdd();
    ShellListSortEnd();

    acPicturePreview->setChecked(Options.ShowPicture);
    paPreviewPane->setVisible(Options.ShowPicture);

    setWindowTitle(QStringLiteral("Quillane " QUILLANE_CAPTION_VERSION));
    MarkedPictures.clear();
    PicturePool.clear();
    UpdateFolderCaption();
}

void TMainForm::CreateActions() {
    const auto action = [this](const char* caption, const char* hint = nullptr) {
        auto* a = new QAction(tr_(caption), this);
        if (hint) {
            a->setToolTip(tr_(hint));
            a->setStatusTip(tr_(hint));
        }
        return a;
    };
    QStyle* s = style();

    acAddNewFolder = action(N_("New folder..."));
    acAddNewFolder->setIcon(s->standardIcon(QStyle::SP_FileDialogNewFolder));
    connect(acAddNewFolder, &QAction::triggered, this, &TMainForm::acAddNewFolderExecute);
    acDeleteFolder = action(N_("Delete folder"));
    acDeleteFolder->setIcon(s->standardIcon(QStyle::SP_TrashIcon));
    connect(acDeleteFolder, &QAction::triggered, this, &TMainForm::acDeleteFolderExecute);
    acPrintLayout = action(N_("Print Layout..."), N_("Set up layout for printing"));
    acPrintLayout->setIconText(tr_("Print Layout"));
    acOptions = action(N_("Options..."), N_("Options"));
    acExit = action(N_("Exit"));
    connect(acExit, &QAction::triggered, this, &TMainForm::acExitExecute);

    acSelectAll = action(N_("Select all"), N_("Select all"));
    acSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    acSelectNone = action(N_("Cancel selection"), N_("Cancel selection"));
    acSelectMarkedFiles = action(N_("Select marked files"), N_("Select marked files"));
    acMarkAll = action(N_("Mark all"), N_("Mark all"));
    acMarkNone = action(N_("Unmark all"), N_("Unmark all"));
    acMarkSelectedFiles = action(N_("Mark selected files"), N_("Mark selected files"));
    acUnmarkSelectedFiles = action(N_("Unmark selected files"), N_("Unmark selected files"));
    connect(acSelectAll, &QAction::triggered, this, &TMainForm::acSelectAllExecute);
    connect(acSelectNone, &QAction::triggered, this, &TMainForm::acSelectNoneExecute);
    connect(acSelectMarkedFiles, &QAction::triggered, this, &TMainForm::acSelectMarkedFilesExecute);
    connect(acMarkAll, &QAction::triggered, this, &TMainForm::acMarkAllExecute);
    connect(acMarkNone, &QAction::triggered, this, &TMainForm::acMarkNoneExecute);
    connect(acMarkSelectedFiles, &QAction::triggered, this, &TMainForm::acMarkSelectedFilesExecute);
    connect(acUnmarkSelectedFiles, &QAction::triggered, this,
            &TMainForm::acUnmarkSelectedFilesExecute);

    acList = action(N_("List"), N_("List view"));
    acFileDetails = action(N_("File Details"), N_("File details view"));
    acThumbnails = action(N_("Thumbnails"), N_("Thumbnail view"));
    auto* viewGroup = new QActionGroup(this);
    for (QAction* a : {acList, acFileDetails, acThumbnails}) {
        a->setCheckable(true);
        viewGroup->addAction(a);
    }
    connect(acList, &QAction::triggered, this, &TMainForm::acListExecute);
    connect(acFileDetails, &QAction::triggered, this, &TMainForm::acFileDetailsExecute);
    connect(acThumbnails, &QAction::triggered, this, &TMainForm::acThumbnailsExecute);

    acFullscreen = action(N_("Viewer"), N_("View pictures in full screen mode"));
    acFullscreen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    acSlideShow = action(N_("Slide Show"));
    acSlideShow->setShortcut(QKeySequence(Qt::Key_F8));
    connect(acFullscreen, &QAction::triggered, this, &TMainForm::acFullscreenExecute);
    connect(acSlideShow, &QAction::triggered, this, &TMainForm::acSlideShowExecute);
    acPicturePreview = action(N_("Picture Preview"));
    acPicturePreview->setCheckable(true);
    connect(acPicturePreview, &QAction::triggered, this, &TMainForm::acPicturePreviewExecute);
    acRefresh = action(N_("Refresh"));
    acRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    acRefresh->setIcon(s->standardIcon(QStyle::SP_BrowserReload));
    connect(acRefresh, &QAction::triggered, this, &TMainForm::acRefreshExecute);

    acContents = action(N_("Contents"));
    acContents->setIcon(s->standardIcon(QStyle::SP_DialogHelpButton));
    connect(acContents, &QAction::triggered, this, &TMainForm::acContentsExecute);
    acHomepage = action(N_("Quillane Homepage"));
    connect(acHomepage, &QAction::triggered, this, &TMainForm::acHomepageExecute);
    acAbout = action(N_("About..."));
    connect(acAbout, &QAction::triggered, this, &TMainForm::acAboutExecute);

    acMultifolder = action(N_("Multiple Folders"), N_("Enable multiple folder printing"));
    acMultifolder->setCheckable(true);
    connect(acMultifolder, &QAction::triggered, this, &TMainForm::acMultifolderExecute);
    acRebuildThumbnails = action(N_("Rebuild Thumbnails"));
    connect(acRebuildThumbnails, &QAction::triggered, this, &TMainForm::acRebuildThumbnailsExecute);

    connect(acPrintLayout, &QAction::triggered, this, &TMainForm::acPrintLayoutExecute);
    connect(acOptions, &QAction::triggered, this, &TMainForm::acOptionsExecute);

    // Every command of the toolbars carries the glyph users know for it.
    for (const auto& [a, glyph] : std::initializer_list<std::pair<QAction*, TGlyph>>{
             {acPrintLayout, TGlyph::PrintLayout},
             {acOptions, TGlyph::Options},
             {acSelectAll, TGlyph::SelectAll},
             {acSelectNone, TGlyph::SelectNone},
             {acSelectMarkedFiles, TGlyph::SelectMarked},
             {acFullscreen, TGlyph::Viewer},
             {acMultifolder, TGlyph::MultipleFolders},
             {acMarkAll, TGlyph::MarkAll},
             {acMarkNone, TGlyph::MarkNone},
             {acMarkSelectedFiles, TGlyph::MarkSelected},
             {acUnmarkSelectedFiles, TGlyph::UnmarkSelected},
             {acList, TGlyph::List},
             {acFileDetails, TGlyph::FileDetails},
             {acThumbnails, TGlyph::Thumbnails}})
        a->setIcon(Glyph(glyph));

    acFullscreen->setEnabled(false); // until the list has items
}

void TMainForm::CreateMenus() {
    QMenu* file = menuBar()->addMenu(tr_("File"));
    file->addActions({acAddNewFolder, acDeleteFolder});
    file->addSeparator();
    file->addAction(acPrintLayout);
    file->addSeparator();
    file->addAction(acOptions);
    mnLanguage = file->addMenu(tr_("Language"));
    file->addSeparator();
    file->addAction(acExit);

    QMenu* edit = menuBar()->addMenu(tr_("Edit"));
    edit->addActions({acSelectAll, acSelectNone, acSelectMarkedFiles});
    edit->addSeparator();
    edit->addActions({acMarkAll, acMarkNone, acMarkSelectedFiles, acUnmarkSelectedFiles});

    QMenu* view = menuBar()->addMenu(tr_("View"));
    view->addActions({acList, acFileDetails, acThumbnails});
    view->addSeparator();
    mnArrangeBy = view->addMenu(tr_("Arrange by"));
    view->addSeparator();
    view->addActions({acFullscreen, acSlideShow});
    view->addSeparator();
    view->addAction(acPicturePreview);
    view->addSeparator();
    view->addAction(acRebuildThumbnails);
    view->addSeparator();
    view->addAction(acRefresh);

    QMenu* help = menuBar()->addMenu(tr_("Help"));
    help->addAction(acContents);
    help->addSeparator();
    help->addActions({acHomepage, acAbout});
    ApplyAccessKeys(menuBar());
}

// The language and arrange-by entries belong to the action module, created before this
// window; it sorts this window's list.
void TMainForm::FillModuleMenus() {
    TGeneralActionsModul* module = GeneralActionsModul;
    if (!module)
        return;
    mnLanguage->addActions(
        {module->acLanguageEnglish, module->acLanguageGerman, module->acLanguageSpanish});
    mnArrangeBy->addActions({module->acArrangeByName, module->acArrangeBySize,
                             module->acArrangeByType, module->acArrangeByModified});
    mnArrangeBy->addSeparator();
    mnArrangeBy->addActions({module->acArrangeAscending, module->acArrangeDescending});
    module->SetPictureList(ShellList);
    module->CheckLanguageAction();
}

void TMainForm::CreateToolbars() {
    tbPrint = addToolBar(tr_("Print"));
    tbPrint->setObjectName(QStringLiteral("tbPrint"));
    tbPrint->setMovable(false);
    tbPrint->addAction(acPrintLayout);
    tbPrint->addSeparator();
    tbPrint->addAction(acOptions);
    tbPrint->addSeparator();
    tbPrint->addActions({acSelectAll, acSelectNone, acSelectMarkedFiles});
    tbPrint->addSeparator();
    tbPrint->addAction(acFullscreen);
    tbPrint->addSeparator();
    tbPrint->addAction(acMultifolder);
    tbPrint->addSeparator();
    tbPrint->addActions({acMarkAll, acMarkNone, acMarkSelectedFiles, acUnmarkSelectedFiles});
    for (QAction* captioned : {acPrintLayout, acFullscreen}) {
        if (auto* button = qobject_cast<QToolButton*>(tbPrint->widgetForAction(captioned)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }

    // The view toolbar gets a row of its own, so that the slider is never folded away.
    addToolBarBreak();
    tbView = addToolBar(tr_("View"));
    tbView->setObjectName(QStringLiteral("tbView"));
    tbView->setMovable(false);
    tbView->addActions({acList, acFileDetails, acThumbnails});
    tbView->addSeparator();
    tbView->addWidget(new QLabel(tr_("Thumb Size") + u' ', tbView));
    tbThumbsize = new QSlider(Qt::Horizontal, tbView);
    tbThumbsize->setObjectName(QStringLiteral("tbThumbsize"));
    tbThumbsize->setRange(80, 500);
    tbThumbsize->setValue(DefaultThumbnailCell.width());
    tbThumbsize->setFixedWidth(150);
    tbView->addWidget(tbThumbsize);
    connect(tbThumbsize, &QSlider::valueChanged, this, &TMainForm::tbThumbsizeChange);
}

void TMainForm::CreatePanes() {
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setChildrenCollapsible(false);
    setCentralWidget(Splitter1);

    paLeft = new QWidget(Splitter1);
    paLeft->setMinimumWidth(100);
    auto* leftLayout = new QVBoxLayout(paLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    nlDirectory = new TCaptionBand(paLeft);
    leftLayout->addWidget(nlDirectory);
    Splitter2 = new QSplitter(Qt::Vertical, paLeft);
    Splitter2->setChildrenCollapsible(false);
    leftLayout->addWidget(Splitter2, 1);
    ShellTree = new TFolderTree(Splitter2);
    ShellTree->setMinimumHeight(50);
    paPreviewPane = new QFrame(Splitter2);
    paPreviewPane->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    paPreviewPane->setMinimumSize(100, 50);
    auto* previewLayout = new QVBoxLayout(paPreviewPane);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    ImageEnView1 = new TPreviewView(paPreviewPane);
    previewLayout->addWidget(ImageEnView1);
    connect(ImageEnView1, &TPreviewView::Clicked, this, &TMainForm::ImageEnView1Click);
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);

    paMain = new QWidget(Splitter1);
    paMain->setMinimumWidth(100);
    auto* mainLayout = new QVBoxLayout(paMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    ShellList = new TPictureListView(paMain);
    mainLayout->addWidget(ShellList);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);

    connect(ShellTree, &TFolderTree::FolderChosen, ShellList, &TPictureListView::BrowseTo);
    connect(ShellList, &TPictureListView::RootChanging, this, &TMainForm::ShellListRootChanging);
    connect(ShellList, &TPictureListView::RootChange, this, &TMainForm::ShellListRootChange);
    connect(ShellList, &TPictureListView::EnumFinished, this, &TMainForm::ShellListEnumFinished);
    connect(ShellList, &TPictureListView::ItemSelectionsChanged, this,
            &TMainForm::ShellListItemSelectionsChanged);
    connect(ShellList, &TPictureListView::KeyAction, this, &TMainForm::ShellListKeyAction);
    connect(ShellList, &TPictureListView::EndUpdate, this, &TMainForm::ShellListEndUpdate);
    connect(ShellList, &TPictureListView::SortEnd, this, &TMainForm::ShellListSortEnd);
    connect(Splitter2, &QSplitter::splitterMoved, this,
            [this] { previewHeight_ = Splitter2->sizes().value(1, previewHeight_); });

    auto* progressPanel = new QWidget(this);
    progressPanel->setFixedWidth(200);
    auto* progressLayout = new QVBoxLayout(progressPanel);
    progressLayout->setContentsMargins(2, 0, 2, 0);
    ProgressBar1 = new QProgressBar(progressPanel);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    progressLayout->addWidget(ProgressBar1);
    StatusPanel = new QLabel(this);
    statusBar()->addWidget(progressPanel);
    statusBar()->addWidget(StatusPanel, 1);
}

void TMainForm::RestoreState(const TMainWindowState& state) {
    SortColumn = state.SortColumn;
    SortDir = state.SortDir;
    previewHeight_ = state.Split2;
    ListStyle = state.ListStyle;

    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    const QRect placed =
        PlaceOnScreens(QRect(state.Left, state.Top, state.Width, state.Height), screens);
    move(placed.topLeft());
    resize(placed.size());
    Splitter1->setSizes({state.Split1, std::max(placed.width() - state.Split1, 100)});
    Splitter2->setSizes({std::max(placed.height() - previewHeight_, 50), previewHeight_});
    if (state.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::ApplyListStyle(int style, bool rebuildColumns) {
    ShellList->SetViewStyle(style);
    if (style == lsThumbnails)
        acThumbnails->setChecked(true);
    else if (style == lsList)
        acList->setChecked(true);
    else
        acFileDetails->setChecked(true);
    tbThumbsize->setEnabled(style == lsThumbnails);
    acRebuildThumbnails->setEnabled(style == lsThumbnails);
    if (style != lsThumbnails && style != lsList && rebuildColumns)
        ShellListCustomColumnAdd();
}

void TMainForm::SaveColumnState() {
    if (ShellList->RootFolder().isEmpty())
        return;
    if (ListStyle == lsDetails) {
        ColumnStatesSaved = true;
        const int count = std::min<int>(ShellList->ColumnCount(), ColumnStates.size());
        for (int i = 0; i < count; ++i) {
            const TPictureListView::ColumnState column = ShellList->Column(i);
            ColumnStates[i] = {column.Width, column.Position, column.Visible};
        }
    }
    SortColumn = ShellList->SortColumn();
    SortDir = static_cast<uint8_t>(ShellList->SortDirection());
}

void TMainForm::ShellListCustomColumnAdd() {
    if (ShellList->RootFolder().isEmpty() || ListStyle != lsDetails)
        return;
    const int count = ShellList->ColumnCount();
    if (ColumnStatesSaved) {
        for (int i = 0; i < std::min<int>(count, ColumnStates.size()); ++i)
            ShellList->SetColumn(
                i, {ColumnStates[i].Width, ColumnStates[i].Position, ColumnStates[i].Visible});
    }
    if (count > SortColumn)
        ShellList->SetDefaultSort(SortColumn, SortDir);
    else
        ShellList->SetDefaultSort(ShellList->SortColumn(), sdNone);
}

void TMainForm::acListExecute() {
    SaveColumnState();
    ListStyle = lsList;
    ApplyListStyle(lsList, false);
}

void TMainForm::acFileDetailsExecute() {
    SaveColumnState();
    ListStyle = lsDetails;
    ApplyListStyle(lsDetails, true);
}

void TMainForm::acThumbnailsExecute() {
    SaveColumnState();
    ListStyle = lsThumbnails;
    ApplyListStyle(lsThumbnails, false);
}

void TMainForm::tbThumbsizeChange(int position) {
    ShellList->SetThumbnailSize(QSize(position, ThumbHeightFor(position, Options.ThumbsAspect)));
    paMain->setFocus();
    ShellList->FocusWidget()->setFocus();
}

void TMainForm::acPicturePreviewExecute() {
    Options.ShowPicture = acPicturePreview->isChecked();
    if (!Options.ShowPicture)
        previewHeight_ = Splitter2->sizes().value(1, previewHeight_);
    paPreviewPane->setVisible(Options.ShowPicture);
    if (Options.ShowPicture)
        ShowPreview();
    else
        ImageEnView1->Clear();
}

void TMainForm::acRefreshExecute() {
    ShellTree->Refresh();
    ShellList->Rebuild();
}

void TMainForm::acExitExecute() {
    close();
}

void TMainForm::acContentsExecute() {
    ShowHelpTopic(QString::fromLatin1(HelpContentsTopic));
}

void TMainForm::acHomepageExecute() {
    OpenHomepage();
}

void TMainForm::acAboutExecute() {
    AboutBox->exec();
}

void TMainForm::acOptionsExecute() {
    if (!OptionsForm)
        return;
    OptionsForm->Prepare(ShellList->ThumbnailSize());
    OptionsForm->OptionsApplied = [this] { ApplyThumbnailOptions(); };
    OptionsForm->CacheFolderApplied = [this] {
        ShellList->SetThumbnailOptions(ThumbnailOptionsFromSettings(Options));
    };
    RunDialog(*OptionsForm);
}

void TMainForm::ApplyThumbnailOptions() {
    const QSize cell(Options.ThumbsWidth, Options.ThumbsHeight);
    if (ShellList->ThumbnailSize() != cell) {
        // The slider's own handler would work the height out from the width again.
        {
            const QSignalBlocker detached(tbThumbsize);
            tbThumbsize->setValue(cell.width());
        }
        ShellList->SetThumbnailSize(cell);
    }
    ShellList->SetThumbnailOptions(ThumbnailOptionsFromSettings(Options));
    ShellList->SetHideCaptions(Options.ThumbsHideCaptions);
}

void TMainForm::acRebuildThumbnailsExecute() {
    ShellList->RebuildThumbnails();
}

void TMainForm::acAddNewFolderExecute() {
    FolderForm->FolderPath = CurrentFolder;
    if (FolderForm->exec() == QDialog::Accepted)
        ShellTree->RereadFocusedNode();
}

// The folder goes to the trash, so it can be restored. A folder that holds the user's home or
// the whole file system is refused outright; any other needs the user's confirmation.
void TMainForm::acDeleteFolderExecute() {
    QString folder = CurrentFolder;
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    const QString title = QApplication::applicationDisplayName();
    const QString refusal = DeleteFolderRefusal(folder);
    if (!refusal.isEmpty()) {
        QMessageBox::warning(this, title, refusal);
        return;
    }
    if (QMessageBox::question(
            this, title,
            tr_("Move the folder \"%1\" and everything in it to the trash?").arg(folder),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    if (const TOutcome moved = MoveToTrash(folder); !moved) {
        QMessageBox::warning(this, title, tr_("Could not delete folder!") + u'\n' + moved.Reason());
        return;
    }
    ShellList->BrowseTo(QFileInfo(folder).path());
    ShellTree->RereadFocusedNode();
}

void TMainForm::acSelectAllExecute() {
    ShellList->SelectAll();
    if (ShellList->ItemCount() > 0)
        ShellList->FocusWidget()->setFocus();
}

void TMainForm::acSelectNoneExecute() {
    ShellList->ClearSelection();
}

void TMainForm::acSelectMarkedFilesExecute() {
    for (int item = 0; item < ShellList->ItemCount(); ++item) {
        if (ShellList->IsTicked(item))
            ShellList->SetSelected(item, true);
    }
    if (ShellList->SelectedCount() > 0)
        ShellList->FocusWidget()->setFocus();
}

void TMainForm::acMarkAllExecute() {
    ShellList->Model()->SetTicks([](int) { return true; });
}

void TMainForm::acMarkNoneExecute() {
    ShellList->Model()->SetTicks([](int) { return false; });
}

void TMainForm::acMarkSelectedFilesExecute() {
    TPictureListModel* model = ShellList->Model();
    model->SetTicks(
        [this, model](int item) { return model->IsTicked(item) || ShellList->IsSelected(item); });
}

void TMainForm::acUnmarkSelectedFilesExecute() {
    TPictureListModel* model = ShellList->Model();
    model->SetTicks(
        [this, model](int item) { return model->IsTicked(item) && !ShellList->IsSelected(item); });
}

void TMainForm::acMultifolderExecute() {
    MultiFolderMode = acMultifolder->isChecked();
}

void TMainForm::acPrintLayoutExecute() {
    if (MultiFolderMode) {
        CollectMarks(true);
    } else {
        // A picture ticked again takes its record back, with its spans, rotation and labels.
        PicturePool = std::exchange(MarkedPictures, {});
        CollectMarks(false);
        PicturePool.clear();
    }
    QString folder = ShellList->RootFolder();
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    // Nothing ticked still opens the layout window, with an empty list.
    if (ShowLayoutWindow)
        ShowLayoutWindow(folder);
}

void TMainForm::SyncMainList(const QString& folder, bool multiFolder) {
    MultiFolderMode = false;
    if (!folder.isEmpty() && QFileInfo(folder).isDir() &&
        QDir::cleanPath(folder) != ShellList->RootFolder())
        ShellList->BrowseTo(folder);
    ApplyMarkedTicks(*ShellList->Model(), MarkedPictures);
    MultiFolderMode = multiFolder;
    acMultifolder->setChecked(multiFolder);
}

void TMainForm::PrintFolderFromCommandLine(const QString& folder) {
    QApplication::processEvents();
    QStringList found;
    CollectPictureFiles(folder, found, PictureExtensions());
    if (!found.isEmpty()) {
        ShellList->BrowseTo(QFileInfo(found.first()).path());
        ShellList->Model()->SetTicks([](int) { return true; });
        StatusPanel->setText(tr_("Preparing list of pictures..."));
        StatusPanel->repaint();
        ProgressBar1->setRange(0, static_cast<int>(found.size()));
        ProgressBar1->setValue(0);
        ProgressBar1->show();
    }
    MultiFolderMode = true;
    acMultifolder->setChecked(true);
    if (found.isEmpty())
        return;
    MarkedPictures.reserve(MarkedPictures.size() + found.size());
    for (const QString& path : std::as_const(found)) {
        TPictureRec rec;
        InitPictureRec(rec, path);
        MarkedPictures.append(std::move(rec));
        ProgressBar1->setValue(ProgressBar1->value() + 1);
        statusBar()->repaint();
    }
    ProgressBar1->hide();
    StatusPanel->setText(StatusText);
    if (ShowLayoutWindow)
        ShowLayoutWindow(FolderPart(found.first()));
}

void TMainForm::ImageEnView1Click() {
    if (acFullscreen->isEnabled())
        acFullscreen->trigger();
}

void TMainForm::UpdateViewerAction() {
    acFullscreen->setEnabled(ShellList->ItemCount() > 0);
}

void TMainForm::acFullscreenExecute() {
    if (ShellList->ItemCount() == 0 || !OpenViewer)
        return;
    const int start = std::max(ShellList->FirstSelected(), 0);
    const int ended = OpenViewer(start, false);
    // The list follows the viewer to the picture it ended on, unless the user had chosen
    // several pictures: that choice stays.
    if (ended < 0 || ended == start || ended >= ShellList->ItemCount() ||
        ShellList->SelectedCount() > 1)
        return;
    ShellList->ClearSelection();
    ShellList->SetFocusedItem(ended);
    ShellList->SetSelected(ended, true);
    ShellList->FocusWidget()->setFocus();
    ShellList->ScrollIntoView(ended);
}

void TMainForm::acSlideShowExecute() {
    if (ShellList->ItemCount() == 0 || !OpenViewer)
        return;
    OpenViewer(std::max(ShellList->FirstSelected(), 0), true);
}

void TMainForm::CollectMarks(bool multiFolder) {
    CollectMarkedPictures(*ShellList->Model(), MarkedPictures, PicturePool, multiFolder,
                          [this](int position, int count) {
                              if (position == 0) {
                                  StatusPanel->setText(tr_("Preparing list of marked pictures..."));
                                  StatusPanel->repaint();
                                  ProgressBar1->setRange(0, count);
                                  ProgressBar1->show();
                              }
                              ProgressBar1->setValue(position);
                          });
    if (!ProgressBar1->isHidden()) {
        ProgressBar1->hide();
        StatusPanel->setText(StatusText);
    }
}

void TMainForm::ShellListEnumFinished() {
    const int count = ShellList->ItemCount();
    nlDirectory->setEnabled(count > 0);
    if (ShellList->SelectedCount() == 0)
        ClearPreview();
    StatusText = FolderStatusText(count, ShellList->Model()->TotalSize(),
                                  ShellList->Model()->LeftOutCount());
    UpdateViewerAction();
    StatusPanel->setText(StatusText);
    if (MultiFolderMode)
        ApplyMarkedTicks(*ShellList->Model(), MarkedPictures);
}

void TMainForm::ShellListItemSelectionsChanged() {
    const int focused = ShellList->FocusedItem();
    if (focused < 0 || !ShellList->IsSelected(focused))
        return;
    PreviewName = ShellList->FileName(focused);
    PreviewPath = ShellList->FullPath(focused);
    if (QFileInfo::exists(PreviewPath))
        ShowPreview();
}

void TMainForm::ShowPreview() {
    ImageEnView1->Clear();
    if (PreviewName.isEmpty()) {
        ClearPreview();
        return;
    }
    if (Options.ShowPicture)
        ImageEnView1->Load(PreviewPath);
}

void TMainForm::ClearPreview() {
    PreviewName.clear();
    PreviewPath.clear();
    ImageEnView1->Clear();
}

void TMainForm::ShellListKeyAction(int key, bool autoRepeat, bool* doDefault) {
    if (ShellList->IsEditing())
        return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        *doDefault = false;
        if (acFullscreen->isEnabled())
            acFullscreen->trigger();
    } else if (key == Qt::Key_Space && !autoRepeat) {
        const int focused = ShellList->FocusedItem();
        if (focused >= 0)
            ShellList->SetTicked(focused, !ShellList->IsTicked(focused));
    }
}

void TMainForm::ShellListRootChanging() {
    if (!isVisible())
        return;
    // A folder that is gone (deleted with "Delete folder") has no pictures left to print.
    if (MultiFolderMode && QFileInfo(ShellList->RootFolder()).isDir())
        CollectMarks(true);
    SaveColumnState();
    if (!busyCursor_) {
        busyCursor_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

void TMainForm::ShellListEndUpdate() {
    if (busyCursor_) {
        busyCursor_ = false;
        QApplication::restoreOverrideCursor();
    }
}

void TMainForm::ShellListSortEnd() {
    if (GeneralActionsModul)
        GeneralActionsModul->ShowSortMarks(ShellList->SortColumn(), ShellList->SortDirection());
}

void TMainForm::ShellListRootChange(const QString& folder) {
    const QString withSlash = folder.endsWith(u'/') ? folder : folder + u'/';
    if (withSlash != CurrentFolder) {
        CurrentFolder = withSlash;
        UpdateFolderCaption();
    }
    ShellTree->ShowFolder(folder);
}

void TMainForm::UpdateFolderCaption() {
    const QString folder = ShellList->RootFolder();
    if (folder.isEmpty()) {
        nlDirectory->SetCaption(QString());
        nlDirectory->SetGlyph(QIcon());
        return;
    }
    const QString name =
        folder == QLatin1String("/") ? tr_("File System") : QFileInfo(folder).fileName();
    nlDirectory->SetCaption(u' ' + name);
    nlDirectory->SetGlyph(QFileIconProvider().icon(QFileIconProvider::Folder));
}

bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(event);
}

// Without a window manager, or on a desktop that prevents focus stealing, the window may never
// be activated: the command line is then acted on once the window is up and the event loop
// has run, whichever comes first.
void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (FirstActivation)
        QTimer::singleShot(0, this, &TMainForm::FormActivate);
}

void TMainForm::FormActivate() {
    if (!FirstActivation)
        return;
    FirstActivation = false;
    const TCommandLineRequest request = DispatchCommandLine(arguments_);
    if (request.Action != TCommandLineRequest::None)
        emit CommandLineRequested(request);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

TMainWindowState TMainForm::CurrentState() const {
    TMainWindowState state;
    state.Monitor = std::max<int>(QGuiApplication::screens().indexOf(screen()), 0);
    state.Maximized = isMaximized();
    state.Top = y();
    state.Left = x();
    state.Height = height();
    state.Width = width();
    state.Split1 = Splitter1->sizes().value(0, 300);
    state.Split2 =
        paPreviewPane->isVisible() ? Splitter2->sizes().value(1, previewHeight_) : previewHeight_;
    state.LastFolder = CurrentFolder.toUtf8();
    state.ListStyle = ListStyle;
    state.SortColumn = ShellList->SortColumn();
    state.SortDir = static_cast<uint8_t>(ShellList->SortDirection());
    return state;
}

void TMainForm::FormClose() {
    try {
        TSettingsStore store;
        WriteMainWindowState(store, CurrentState(), Options.SpecificFolder);
        // The thumbnail size is the list's, which the slider may have changed.
        TOptions closing = Options;
        closing.ThumbsWidth = ShellList->ThumbnailSize().width();
        closing.ThumbsHeight = ShellList->ThumbnailSize().height();
        WriteOptions(store, closing,
                     {&TOptions::ShowPicture, &TOptions::ShowFilename, &TOptions::ShowExposureData,
                      &TOptions::ShowFileData, &TOptions::ThumbsWidth, &TOptions::ThumbsHeight});
    } catch (const SettingsWriteError& error) {
        QMessageBox::warning(this, QApplication::applicationDisplayName(),
                             QString::fromStdString(error.what()));
    }
    MarkedPictures.clear();
    PicturePool.clear();
}
