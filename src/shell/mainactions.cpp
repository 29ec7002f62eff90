// The main window's commands: the actions with their menus and toolbars, and the commands
// that only hand over to another window or to the list.
#include "core/programoptions.h"
#include "core/session.h"
#include "platform/fileops.h"
#include "platform/i18n.h"
#include "shell/about.h"
#include "shell/accesskeys.h"
#include "shell/commandglyphs.h"
#include "shell/folder.h"
#include "shell/foldertree.h"
#include "shell/help.h"
#include "shell/homepage.h"
#include "shell/main.h"
#include "shell/model/picturelistmodel.h"
#include "shell/model/thumbnails.h"
#include "shell/options.h"
#include "shell/picturelist.h"
#include "shell/previewpane.h"
#include "shell/sortandlanguageactions.h"

#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <optional>

namespace {

// One row per action: where the action is stored, its object name, its untranslated caption and
// hint, its command, its icon and whether it can be checked. CreateActions walks the table, so a
// new action needs only a row here plus its menu and toolbar places.
struct TActionEntry {
    // A pointer to a QAction* member of the window, which the loop assigns through, so each row
    // fills its own field.
    QAction* TMainForm::*Member;
    const char* ObjectName;
    const char* Caption;
    const char* Hint; // tool tip and status tip; none when null
    // Null when the action is connected elsewhere: Exit goes to close() and the three list styles
    // go through GroupListStyles.
    void (TMainForm::*Run)();
    std::optional<TGlyph> Glyph;                // the glyph users know for it on the toolbars
    std::optional<QStyle::StandardPixmap> Icon; // else a standard icon
    bool Checkable;
};

// An action of the table with its caption, hints and icon; its command is connected apart.
QAction* MakeAction(const TActionEntry& entry, QWidget& owner) {
    // Caption and hint are translated here, when the action is made; the table only marks them
    // with N_ for extraction. The owner is the parent, which also deletes the action.
    auto* action = new QAction(tr_(entry.Caption), &owner);
    action->setObjectName(QString::fromLatin1(entry.ObjectName));
    if (entry.Hint) {
        action->setToolTip(tr_(entry.Hint));
        action->setStatusTip(tr_(entry.Hint));
    }
    // A glyph wins over a standard icon when a row has both; a row with neither has no icon.
    if (entry.Glyph)
        action->setIcon(Glyph(*entry.Glyph));
    else if (entry.Icon)
        action->setIcon(owner.style()->standardIcon(*entry.Icon));
    action->setCheckable(entry.Checkable);
    return action;
}

} // namespace

void TMainForm::CreateActions() {
    using M = TMainForm;
    // clang-format off
    const TActionEntry entries[] = {
        {&M::newFolderAction_, "newFolderAction", N_("New folder..."), nullptr, &M::AddNewFolder, std::nullopt, QStyle::SP_FileDialogNewFolder, false},
        {&M::deleteFolderAction_, "deleteFolderAction", N_("Delete folder"), nullptr, &M::DeleteFolder, std::nullopt, QStyle::SP_TrashIcon, false},
        {&M::printLayoutAction_, "printLayoutAction", N_("Print Layout..."), N_("Set up layout for printing"), &M::PrintLayout, TGlyph::PrintLayout, std::nullopt, false},
        {&M::optionsAction_, "optionsAction", N_("Options..."), N_("Options"), &M::ShowOptions, TGlyph::Options, std::nullopt, false},
        {&M::exitAction_, "exitAction", N_("Exit"), nullptr, nullptr, std::nullopt, std::nullopt, false},
        {&M::selectAllAction_, "selectAllAction", N_("Select all"), N_("Select all"), &M::SelectAll, TGlyph::SelectAll, std::nullopt, false},
        {&M::selectNoneAction_, "selectNoneAction", N_("Cancel selection"), N_("Cancel selection"), &M::SelectNone, TGlyph::SelectNone, std::nullopt, false},
        {&M::selectMarkedAction_, "selectMarkedAction", N_("Select marked files"), N_("Select marked files"), &M::SelectMarked, TGlyph::SelectMarked, std::nullopt, false},
        {&M::markAllAction_, "markAllAction", N_("Mark all"), N_("Mark all"), &M::MarkAll, TGlyph::MarkAll, std::nullopt, false},
        {&M::unmarkAllAction_, "unmarkAllAction", N_("Unmark all"), N_("Unmark all"), &M::UnmarkAll, TGlyph::MarkNone, std::nullopt, false},
        {&M::markSelectedAction_, "markSelectedAction", N_("Mark selected files"), N_("Mark selected files"), &M::MarkSelected, TGlyph::MarkSelected, std::nullopt, false},
        {&M::unmarkSelectedAction_, "unmarkSelectedAction", N_("Unmark selected files"), N_("Unmark selected files"), &M::UnmarkSelected, TGlyph::UnmarkSelected, std::nullopt, false},
        {&M::listStyleAction_, "listStyleAction", N_("List"), N_("List view"), nullptr, TGlyph::List, std::nullopt, true},
        {&M::detailsStyleAction_, "detailsStyleAction", N_("File Details"), N_("File details view"), nullptr, TGlyph::FileDetails, std::nullopt, true},
        {&M::thumbnailsStyleAction_, "thumbnailsStyleAction", N_("Thumbnails"), N_("Thumbnail view"), nullptr, TGlyph::Thumbnails, std::nullopt, true},
        {&M::viewerAction_, "viewerAction", N_("Viewer"), N_("View pictures in full screen mode"), &M::ShowViewer, TGlyph::Viewer, std::nullopt, false},
        {&M::slideShowAction_, "slideShowAction", N_("Slide Show"), nullptr, &M::ShowSlideShow, std::nullopt, std::nullopt, false},
        {&M::previewAction_, "previewAction", N_("Picture Preview"), nullptr, &M::TogglePreview, std::nullopt, std::nullopt, true},
        {&M::refreshAction_, "refreshAction", N_("Refresh"), nullptr, &M::Refresh, std::nullopt, QStyle::SP_BrowserReload, false},
        {&M::helpAction_, "helpAction", N_("Contents"), nullptr, &M::ShowHelp, std::nullopt, QStyle::SP_DialogHelpButton, false},
        {&M::homepageAction_, "homepageAction", N_("Quillane Homepage"), nullptr, &M::ShowHomepage, std::nullopt, std::nullopt, false},
        {&M::aboutAction_, "aboutAction", N_("About..."), nullptr, &M::ShowAbout, std::nullopt, std::nullopt, false},
        {&M::multiFolderAction_, "multiFolderAction", N_("Multiple Folders"), N_("Enable multiple folder printing"), &M::SetMultiFolderMode, TGlyph::MultipleFolders, std::nullopt, true},
        {&M::rebuildThumbnailsAction_, "rebuildThumbnailsAction", N_("Rebuild Thumbnails"), nullptr, &M::RebuildThumbnails, std::nullopt, std::nullopt, false},
    };
    // clang-format on
    for (const TActionEntry& entry : entries) {
        // The window itself is the owner, so each action lives as long as the window.
        QAction* action = MakeAction(entry, *this);
        // Rows with a null command get no connection here.
        if (entry.Run)
            connect(action, &QAction::triggered, this, entry.Run);
        // Stores the action in the field the row names, e.g. newFolderAction_ for the first row.
        this->*entry.Member = action;
    }
    // The toolbar shows this text beside the icon (see CreateToolbars), so it is given a caption
    // without the trailing dots.
    printLayoutAction_->setIconText(tr_("Print Layout"));
    // close() goes through closeEvent, so leaving by Exit saves the state like any other close.
    connect(exitAction_, &QAction::triggered, this, &TMainForm::close);
    // Both steps below use the action fields, so they must come after the loop has filled them.
    SetShortcuts();
    GroupListStyles();
    // UpdateViewerAction turns it on once the list reports something to show.
    viewerAction_->setEnabled(false); // until the list has items
}

void TMainForm::SetShortcuts() {
    // Only these four actions get keyboard shortcuts here.
    selectAllAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    viewerAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    slideShowAction_->setShortcut(QKeySequence(Qt::Key_F8));
    refreshAction_->setShortcut(QKeySequence(Qt::Key_F5));
}

// The three list styles are one choice.
void TMainForm::GroupListStyles() {
    // A QActionGroup is exclusive by default, so checking one style unchecks the other two.
    auto* styleGroup = new QActionGroup(this);
    for (const auto& [action, style] :
         {std::pair{listStyleAction_, lsList}, std::pair{detailsStyleAction_, lsDetails},
          std::pair{thumbnailsStyleAction_, lsThumbnails}}) {
        styleGroup->addAction(action);
        // triggered fires on a user's choice or trigger(), not on setChecked, so checking a style
        // from code does not call SwitchListStyle. The style is copied into the capture because a
        // structured binding cannot be captured directly.
        connect(action, &QAction::triggered, this, [this, s = style] { SwitchListStyle(s); });
    }
}

void TMainForm::CreateMenus() {
    QMenu* file = menuBar()->addMenu(tr_("File"));
    file->addActions({newFolderAction_, deleteFolderAction_});
    file->addSeparator();
    file->addAction(printLayoutAction_);
    file->addSeparator();
    file->addAction(optionsAction_);
    // The Language and Arrange by sub-menus are left empty here; FillModuleMenus fills them and
    // relies on these two fields, so it must run after this.
    languageMenu_ = file->addMenu(tr_("Language"));
    file->addSeparator();
    file->addAction(exitAction_);

    QMenu* edit = menuBar()->addMenu(tr_("Edit"));
    edit->addActions({selectAllAction_, selectNoneAction_, selectMarkedAction_});
    edit->addSeparator();
    edit->addActions(
        {markAllAction_, unmarkAllAction_, markSelectedAction_, unmarkSelectedAction_});

    QMenu* view = menuBar()->addMenu(tr_("View"));
    view->addActions({listStyleAction_, detailsStyleAction_, thumbnailsStyleAction_});
    view->addSeparator();
    arrangeByMenu_ = view->addMenu(tr_("Arrange by"));
    view->addSeparator();
    view->addActions({viewerAction_, slideShowAction_});
    view->addSeparator();
    view->addAction(previewAction_);
    view->addSeparator();
    view->addAction(rebuildThumbnailsAction_);
    view->addSeparator();
    view->addAction(refreshAction_);

    QMenu* help = menuBar()->addMenu(tr_("Help"));
    help->addAction(helpAction_);
    help->addSeparator();
    help->addActions({homepageAction_, aboutAction_});
    // Applied once the menu bar is complete, so every menu and entry takes part in the access
    // keys.
    ApplyAccessKeys(menuBar());
}

// The action module is created before this window; it sorts this window's list.
void TMainForm::FillModuleMenus() {
    TSortAndLanguageActions* module = actionModule_;
    // Without a module the two sub-menus stay empty and ShowSortMarks has nothing to mark.
    if (!module)
        return;
    languageMenu_->addActions(module->LanguageActions());
    arrangeByMenu_->addActions(module->ArrangeByActions());
    // Separates the arrange-by columns from the direction entries.
    arrangeByMenu_->addSeparator();
    arrangeByMenu_->addActions(module->DirectionActions());
    // From here the module sorts this window's list.
    module->SetPictureList(pictureList_);
    module->CheckLanguageAction();
}

void TMainForm::CreateToolbars() {
    printToolBar_ = addToolBar(tr_("Print"));
    printToolBar_->setObjectName(QStringLiteral("printToolBar"));
    printToolBar_->setMovable(false);
    printToolBar_->addAction(printLayoutAction_);
    printToolBar_->addSeparator();
    printToolBar_->addAction(optionsAction_);
    printToolBar_->addSeparator();
    printToolBar_->addActions({selectAllAction_, selectNoneAction_, selectMarkedAction_});
    printToolBar_->addSeparator();
    printToolBar_->addAction(viewerAction_);
    printToolBar_->addSeparator();
    printToolBar_->addAction(multiFolderAction_);
    printToolBar_->addSeparator();
    printToolBar_->addActions(
        {markAllAction_, unmarkAllAction_, markSelectedAction_, unmarkSelectedAction_});
    // Only these two buttons show their text beside the icon; qobject_cast yields null for any
    // widget that is not a tool button, and that entry is skipped.
    for (QAction* captioned : {printLayoutAction_, viewerAction_}) {
        if (auto* button = qobject_cast<QToolButton*>(printToolBar_->widgetForAction(captioned)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }

    // The view toolbar gets a row of its own, so that the slider is never folded away.
    addToolBarBreak();
    // Not movable, like the print toolbar, so the two rows stay where they are put.
    viewToolBar_ = addToolBar(tr_("View"));
    viewToolBar_->setObjectName(QStringLiteral("viewToolBar"));
    viewToolBar_->setMovable(false);
    viewToolBar_->addActions({listStyleAction_, detailsStyleAction_, thumbnailsStyleAction_});
    viewToolBar_->addSeparator();
    viewToolBar_->addWidget(new QLabel(tr_("Thumb Size") + u' ', viewToolBar_));
    thumbSizeSlider_ = new QSlider(Qt::Horizontal, viewToolBar_);
    thumbSizeSlider_->setObjectName(QStringLiteral("thumbSizeSlider"));
    // The slider runs over the allowed thumbnail widths and starts at the default cell width; the
    // constructor later sets the stored width with the signal blocked.
    thumbSizeSlider_->setRange(MinThumbWidth, MaxThumbWidth);
    thumbSizeSlider_->setValue(DefaultThumbnailCell.width());
    thumbSizeSlider_->setFixedWidth(150);
    viewToolBar_->addWidget(thumbSizeSlider_);
    // Connected after the default value is set, so that value does not reach ThumbSizeChanged.
    connect(thumbSizeSlider_, &QSlider::valueChanged, this, &TMainForm::ThumbSizeChanged);
}

void TMainForm::TogglePreview() {
    // The session is updated first and then read back, so the pane follows what the session holds.
    session_.SetShowPicture(previewAction_->isChecked());
    // The height is read before the pane is hidden, because a hidden splitter child reports a size
    // of 0.
    if (!session_.Options().ShowPicture)
        previewHeight_ = leftSplitter_->sizes().value(1, previewHeight_);
    previewPane_->setVisible(session_.Options().ShowPicture);
    if (session_.Options().ShowPicture)
        ShowPreview();
    else
        previewView_->Clear();
}

void TMainForm::Refresh() {
    // The tree is refreshed before the list is rebuilt.
    folderTree_->Refresh();
    pictureList_->Rebuild();
}

void TMainForm::ShowHelp() {
    ShowHelpTopic(QString::fromLatin1(HelpContentsTopic));
}

void TMainForm::ShowHomepage() {
    OpenHomepage();
}

void TMainForm::ShowAbout() {
    aboutDialog_->exec();
}

void TMainForm::ShowOptions() {
    // The dialog starts from the thumbnail size in force in the list.
    optionsDialog_->Prepare(pictureList_->ThumbnailSize());
    optionsDialog_->exec();
}

void TMainForm::RebuildThumbnails() {
    pictureList_->RebuildThumbnails();
}

void TMainForm::AddNewFolder() {
    newFolderDialog_->SetFolderPath(currentFolder_);
    // Only an accepted dialog rereads the focused tree node, so the new folder shows up.
    if (newFolderDialog_->exec() == QDialog::Accepted)
        folderTree_->RereadFocusedNode();
}

// The folder goes to the trash, so it can be restored. A folder that holds the user's home or
// the whole file system is refused outright; any other needs the user's confirmation.
void TMainForm::DeleteFolder() {
    // currentFolder_ ends in "/", which is stripped before checks, messages and the move.
    const QString folder = WithoutTrailingSlash(currentFolder_);
    const QString title = QApplication::applicationDisplayName();
    // An empty refusal means the folder may be deleted.
    const QString refusal = DeleteFolderRefusal(folder);
    if (!refusal.isEmpty()) {
        QMessageBox::warning(this, title, refusal);
        return;
    }
    // No is the default button, so Enter alone does not delete.
    if (QMessageBox::question(
            this, title,
            tr_("Move the folder \"%1\" and everything in it to the trash?").arg(folder),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // On failure the warning adds the reason the move gave, and the list stays where it was.
    if (const TOutcome moved = MoveToTrash(folder); !moved) {
        QMessageBox::warning(this, title, tr_("Could not delete folder!") + u'\n' + moved.Reason());
        return;
    }
    // Browses to the parent, e.g. "/home/u/pics/trip" to "/home/u/pics". LeavingFolder then skips
    // collecting marks, since the old folder is no longer a directory.
    pictureList_->BrowseTo(QFileInfo(folder).path());
    folderTree_->RereadFocusedNode();
}
