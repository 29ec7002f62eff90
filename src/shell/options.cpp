/*
 * Builds the Options dialog from three tab pages. It keeps a list of check boxes, each paired with
 * the TOptions switch it edits, so loading and collecting walk one list. Every showing reloads the
 * controls from the session's options, as adjusted for the thumbnail cell given to Prepare. OK
 * merges the controls back over the session's options, records whether anything changed, signals,
 * then saves. Choosing a cache folder skips OK: the folder is checked, put in force and written on
 * its own at once. Folder dialogs and error reports go through a replaceable prompts object.
 */
#include "shell/options.h"

#include "core/session.h"
#include "platform/i18n.h"
#include "platform/settingsstore.h"
#include "shell/model/optionsdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The prompts used when the constructor is given none: a modal folder dialog, and a warning box
// titled like the dialog.
class TUserPrompts : public TOptionsPrompts {
public:
    QString BrowseFolder(QWidget& parent, const QString& title, const QString& start) override {
        return QFileDialog::getExistingDirectory(&parent, title, start);
    }
    void ShowError(QWidget& parent, const QString& message) override {
        QMessageBox::warning(&parent, parent.windowTitle(), message);
    }
};

} // namespace

TOptionsForm::TOptionsForm(TSession& session, QWidget* parent,
                           std::unique_ptr<TOptionsPrompts> prompts)
    : QDialog(parent), session_(session),
      prompts_(prompts ? std::move(prompts) : std::make_unique<TUserPrompts>()) {
    setWindowTitle(tr_("Options"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pages"));
    // Pages are added in the order of TPage, so ShowPage passes the enum straight to
    // setCurrentIndex; reordering these tabs would break ShowPage.
    pages_->addTab(CreateViewerPage(), style()->standardIcon(QStyle::SP_DesktopIcon),
                   tr_("Viewer"));
    pages_->addTab(CreateThumbnailsPage(), tr_("Thumbnails"));
    pages_->addTab(CreateStartupPage(), tr_("Startup"));
    pages_->setCurrentIndex(ViewerPage);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tr_("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    QPushButton* cancel = buttons->addButton(tr_("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    ok->setDefault(true);
    // OK runs AcceptEdits instead of accept, so the edits are applied and saved before the dialog
    // closes. Cancel just rejects; the next showing reloads the controls anyway.
    connect(ok, &QPushButton::clicked, this, &TOptionsForm::AcceptEdits);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(buttons);
    // With a fixed size constraint the dialog takes its content's size hint and cannot be resized
    // by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TOptionsForm::~TOptionsForm() = default;

void TOptionsForm::ShowPage(TPage page) {
    pages_->setCurrentIndex(page);
}

// Captions arrive untranslated and are translated here. The box is added to the parent's existing
// layout, so the parent must already have one.
QCheckBox* TOptionsForm::CreateBox(const char* objectName, const char* caption,
                                   bool TOptions::*option, QWidget* parent) {
    auto* box = new QCheckBox(tr_(caption), parent);
    box->setObjectName(QString::fromLatin1(objectName));
    // Registering the pair is what lets LoadControls and CollectOptions cover the box; a box made
    // without CreateBox would be neither loaded nor saved.
    boxes_.append({box, option});
    parent->layout()->addWidget(box);
    return box;
}

QWidget* TOptionsForm::CreateViewerPage() {
    auto* page = new QWidget(pages_);
    auto* layout = new QVBoxLayout(page);
    auto* fit = new QGroupBox(tr_(" Fit to Screen "), page);
    // Created only so that CreateBox can find it through fit->layout(); the same holds for the
    // display group below.
    new QVBoxLayout(fit);
    CreateBox("reduceBox", N_("Reduce if larger than screen"), &TOptions::Reduce, fit);
    CreateBox("magnifyBox", N_("Magnify if smaller than screen"), &TOptions::Magnify, fit);
    CreateBox("resetZoomBox", N_("Reset zoom for each picture"), &TOptions::ResetZoom, fit);
    CreateBox("wheelZoomBox", N_("Use mouse wheel for zooming"), &TOptions::MouseWheelZoom, fit);
    auto* display = new QGroupBox(tr_(" &Display "), page);
    new QVBoxLayout(display);
    CreateBox("fileNameBox", N_("Filename"), &TOptions::ShowFilename, display);
    CreateBox("fileDataBox", N_("File data"), &TOptions::ShowFileData, display);
    CreateBox("printMarkBox", N_("Print mark"), &TOptions::ShowPrintMark, display);
    layout->addWidget(fit);
    layout->addWidget(display);
    layout->addStretch();
    return page;
}

QWidget* TOptionsForm::CreateThumbnailsPage() {
    auto* page = new QWidget(pages_);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(CreateThumbnailSizeGroup(page));
    layout->addWidget(CreateCacheGroup(page));
    // These boxes go into the page's layout after the two groups and before the stretch added
    // below.
    CreateBox("embeddedThumbsBox", N_("Use embedded thumbnails"), &TOptions::ExifThumbs, page);
    CreateBox("loadAtOnceBox", N_("Load all thumbnails at once"), &TOptions::ReadThumbsAdvance,
              page);
    CreateBox("hideCaptionBox", N_("Hide caption"), &TOptions::ThumbsHideCaptions, page);
    layout->addStretch();
    return page;
}

QGroupBox* TOptionsForm::CreateThumbnailSizeGroup(QWidget* parent) {
    auto* group = new QGroupBox(tr_(" Thumbnail Size "), parent);
    auto* layout = new QGridLayout(group);
    widthSpin_ = new QSpinBox(group);
    widthSpin_->setObjectName(QStringLiteral("widthSpin"));
    widthSpin_->setRange(MinThumbWidth, MaxThumbWidth);
    heightSpin_ = new QSpinBox(group);
    heightSpin_->setObjectName(QStringLiteral("heightSpin"));
    heightSpin_->setRange(MinThumbHeight, MaxThumbHeight);
    auto* defaultSize = new QPushButton(tr_("Default"), group);
    defaultSize->setObjectName(QStringLiteral("defaultSizeButton"));
    connect(defaultSize, &QPushButton::clicked, this, &TOptionsForm::UseDefaultSize);
    layout->addWidget(new QLabel(tr_("Width"), group), 0, 0);
    layout->addWidget(widthSpin_, 0, 1);
    layout->addWidget(new QLabel(tr_("Height"), group), 1, 0);
    layout->addWidget(heightSpin_, 1, 1);
    // The Default button spans both rows in the third column, beside the two spin boxes.
    layout->addWidget(defaultSize, 0, 2, 2, 1);
    return group;
}

QGroupBox* TOptionsForm::CreateCacheGroup(QWidget* parent) {
    auto* group = new QGroupBox(tr_(" Cache "), parent);
    auto* layout = new QVBoxLayout(group);
    // The three cache boxes are kept in members because UpdateCacheControls reads and enables
    // them.
    cacheBox_ = CreateBox("cacheBox", N_("Cache thumbnails"), &TOptions::CacheThumbs, group);
    compressionBox_ =
        CreateBox("compressionBox", N_("Use compression"), &TOptions::ThumbsCompress, group);
    singleFolderBox_ = CreateBox("singleFolderBox", N_("Store cache files in single folder"),
                                 &TOptions::CacheSingleFile, group);
    cacheFolderButton_ = new QPushButton(tr_("Cache Folder..."), group);
    cacheFolderButton_->setObjectName(QStringLiteral("cacheFolderButton"));
    layout->addWidget(cacheFolderButton_, 0, Qt::AlignLeft);
    // Connected to clicked, which fires only on user action. LoadControls therefore calls
    // UpdateCacheControls itself after setting the boxes from code.
    connect(cacheBox_, &QCheckBox::clicked, this, &TOptionsForm::UpdateCacheControls);
    connect(singleFolderBox_, &QCheckBox::clicked, this, &TOptionsForm::UpdateCacheControls);
    connect(cacheFolderButton_, &QPushButton::clicked, this, &TOptionsForm::ChooseCacheFolder);
    return group;
}

QWidget* TOptionsForm::CreateStartupPage() {
    auto* page = new QWidget(pages_);
    auto* layout = new QVBoxLayout(page);
    auto* initial = new QGroupBox(tr_(" Initial Folder "), page);
    auto* grid = new QGridLayout(initial);
    lastFolderRadio_ = new QRadioButton(tr_("Last opened folder"), initial);
    lastFolderRadio_->setObjectName(QStringLiteral("lastFolderRadio"));
    specificFolderRadio_ = new QRadioButton(tr_("Specific folder:"), initial);
    specificFolderRadio_->setObjectName(QStringLiteral("specificFolderRadio"));
    startupFolderEdit_ = new QLineEdit(initial);
    startupFolderEdit_->setObjectName(QStringLiteral("startupFolderEdit"));
    startupFolderEdit_->setMinimumWidth(260);
    auto* browse = new QPushButton(tr_("Browse..."), initial);
    browse->setObjectName(QStringLiteral("browseStartupFolderButton"));
    // toggled also fires for changes made from code, so the edit's enabled state follows the radio
    // however it is set.
    connect(specificFolderRadio_, &QRadioButton::toggled, this, &TOptionsForm::UpdateStartupFolder);
    connect(browse, &QPushButton::clicked, this, &TOptionsForm::ChooseStartupFolder);
    grid->addWidget(lastFolderRadio_, 0, 0, 1, 2);
    grid->addWidget(specificFolderRadio_, 1, 0, 1, 2);
    grid->addWidget(startupFolderEdit_, 2, 0);
    grid->addWidget(browse, 2, 1);
    layout->addWidget(initial);
    layout->addStretch();
    return page;
}

void TOptionsForm::showEvent(QShowEvent* event) {
    // Loading before the base showEvent fills the controls before the dialog is painted. Edits
    // left over from a cancelled showing are overwritten here.
    LoadControls();
    QDialog::showEvent(event);
}

void TOptionsForm::LoadControls() {
    modified_ = false;
    // The dialog's view of the options depends on the thumbnail cell from Prepare; AcceptEdits
    // takes the same view as its point of comparison.
    const TOptions shown = OptionsForDialog(session_.Options(), thumbnailCell_);
    for (const auto& [box, option] : std::as_const(boxes_))
        box->setChecked(shown.*option);
    widthSpin_->setValue(shown.ThumbsWidth);
    heightSpin_->setValue(shown.ThumbsHeight);
    // Called directly because setting the boxes from code does not emit clicked.
    UpdateCacheControls();
    (shown.SpecificFolder ? specificFolderRadio_ : lastFolderRadio_)->setChecked(true);
    // Called directly because toggled fires only when the radio's state actually changes.
    UpdateStartupFolder();
    startupFolderEdit_->setText(shown.StartupFolder);
}

void TOptionsForm::UpdateCacheControls() {
    const TCacheControls enabled =
        CacheControlsEnabled(cacheBox_->isChecked(), singleFolderBox_->isChecked());
    compressionBox_->setEnabled(enabled.Compression);
    singleFolderBox_->setEnabled(enabled.SingleFolder);
    cacheFolderButton_->setEnabled(enabled.FolderButton);
}

void TOptionsForm::UpdateStartupFolder() {
    startupFolderEdit_->setEnabled(specificFolderRadio_->isChecked());
}

void TOptionsForm::UseDefaultSize() {
    widthSpin_->setValue(DefaultThumbSize.width());
    heightSpin_->setValue(DefaultThumbSize.height());
}

void TOptionsForm::ChooseStartupFolder() {
    const QString chosen = prompts_->BrowseFolder(*this, tr_("Select the desired initial folder"),
                                                  startupFolderEdit_->text());
    // An empty result means the dialog was cancelled, and the field and radios are left as they
    // were.
    if (chosen.isEmpty())
        return;
    startupFolderEdit_->setText(chosen);
    // Picking a folder selects the specific-folder mode, which also enables the edit through the
    // toggled connection.
    specificFolderRadio_->setChecked(true);
}

void TOptionsForm::ChooseCacheFolder() {
    const QString chosen =
        prompts_->BrowseFolder(*this, tr_("Select the desired location for the cache files"),
                               CacheFolderChoiceStart(session_.Options().CacheFileLocation));
    if (chosen.isEmpty())
        return;
    const QString folder = CacheFolderPath(chosen);
    // A folder that cannot hold the cache would silently turn caching off; the old cache
    // stays where it is, in use.
    if (const TOutcome checked = CheckCacheFolder(folder); !checked) {
        prompts_->ShowError(*this, checked.Reason());
        return;
    }
    // Put in force before saving, so a failed save still leaves the new folder in use for this
    // run. Only the location is written; other unconfirmed edits in the dialog are not.
    session_.SetCacheFileLocation(folder);
    try {
        TSettingsStore store;
        WriteOptions(store, session_.Options(), {&TOptions::CacheFileLocation});
    } catch (const SettingsWriteError& error) {
        prompts_->ShowError(*this, QString::fromUtf8(error.what()));
    }
    // Emitted even when saving failed, since the folder is already in force.
    emit CacheFolderApplied();
}

TOptions TOptionsForm::CollectOptions() const {
    // Starts from the session's options, so fields without a control keep their current values.
    TOptions edited = session_.Options();
    for (const auto& [box, option] : boxes_)
        edited.*option = box->isChecked();
    // interpretText commits text typed into a spin box but not yet confirmed. Without it, a size
    // typed and followed directly by OK would be lost.
    widthSpin_->interpretText();
    heightSpin_->interpretText();
    edited.ThumbsWidth = widthSpin_->value();
    edited.ThumbsHeight = heightSpin_->value();
    edited.SpecificFolder = specificFolderRadio_->isChecked();
    edited.StartupFolder = startupFolderEdit_->text();
    return edited;
}

void TOptionsForm::AcceptEdits() {
    // Read before SetOptions replaces the session's options, so that it holds the values from
    // before the edit.
    const TOptions before = OptionsForDialog(session_.Options(), thumbnailCell_);
    session_.SetOptions(OptionsFromDialog(session_.Options(), CollectOptions()));
    modified_ = session_.Options() != before;
    // Emitted before saving, so the options take effect even when the store throws.
    emit OptionsApplied();
    try {
        TSettingsStore store;
        SaveDialogOptions(store, session_.Options());
    } catch (const SettingsWriteError& error) {
        // The options are in force for this run all the same.
        prompts_->ShowError(*this, QString::fromUtf8(error.what()));
    }
    // Reached whether or not saving succeeded.
    accept();
}
