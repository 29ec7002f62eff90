#include "shell/options.h"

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

TOptionsForm* OptionsForm = nullptr;

TOptionsForm::TOptionsForm(TOptions& options, QWidget* parent)
    : QDialog(parent), options_(options) {
    setWindowTitle(tr_("Options"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    PageControl1 = new QTabWidget(this);

    // Viewer
    auto* viewer = new QWidget(PageControl1);
    auto* viewerLayout = new QVBoxLayout(viewer);
    auto* fit = new QGroupBox(tr_(" Fit to Screen "), viewer);
    auto* fitLayout = new QVBoxLayout(fit);
    CB_Reduce = new QCheckBox(tr_("Reduce if larger than screen"), fit);
    CB_Magnify = new QCheckBox(tr_("Magnify if smaller than screen"), fit);
    CB_ResetZoom = new QCheckBox(tr_("Reset zoom for each picture"), fit);
    cbMouseZoom = new QCheckBox(tr_("Use mouse wheel for zooming"), fit);
    for (QCheckBox* box : {CB_Reduce, CB_Magnify, CB_ResetZoom, cbMouseZoom})
        fitLayout->addWidget(box);
    auto* display = new QGroupBox(tr_(" &Display "), viewer);
    auto* displayLayout = new QVBoxLayout(display);
    CB_showfilename = new QCheckBox(tr_("Filename"), display);
    CB_showfiledata = new QCheckBox(tr_("File data"), display);
    CB_Printmark = new QCheckBox(tr_("Print mark"), display);
    for (QCheckBox* box : {CB_showfilename, CB_showfiledata, CB_Printmark})
        displayLayout->addWidget(box);
    viewerLayout->addWidget(fit);
    viewerLayout->addWidget(display);
    viewerLayout->addStretch();
    PageControl1->addTab(viewer, style()->standardIcon(QStyle::SP_DesktopIcon), tr_("Viewer"));

    // Thumbnails
    auto* thumbs = new QWidget(PageControl1);
    auto* thumbsLayout = new QVBoxLayout(thumbs);
    auto* size = new QGroupBox(tr_(" Thumbnail Size "), thumbs);
    auto* sizeLayout = new QGridLayout(size);
    seWidth = new QSpinBox(size);
    seWidth->setRange(MinThumbWidth, MaxThumbWidth);
    seHeight = new QSpinBox(size);
    seHeight->setRange(MinThumbHeight, MaxThumbHeight);
    btDefaultSize = new QPushButton(tr_("Default"), size);
    connect(btDefaultSize, &QPushButton::clicked, this, &TOptionsForm::btDefaultSizeClick);
    sizeLayout->addWidget(new QLabel(tr_("Width"), size), 0, 0);
    sizeLayout->addWidget(seWidth, 0, 1);
    sizeLayout->addWidget(new QLabel(tr_("Height"), size), 1, 0);
    sizeLayout->addWidget(seHeight, 1, 1);
    sizeLayout->addWidget(btDefaultSize, 0, 2, 2, 1);
    auto* cache = new QGroupBox(tr_(" Cache "), thumbs);
    auto* cacheLayout = new QVBoxLayout(cache);
    cbThumbsCache = new QCheckBox(tr_("Cache thumbnails"), cache);
    cbThumbsCompression = new QCheckBox(tr_("Use compression"), cache);
    cbThumbsSingleFile = new QCheckBox(tr_("Store cache files in single folder"), cache);
    bbCacheFileLocation = new QPushButton(tr_("Cache Folder..."), cache);
    connect(cbThumbsCache, &QCheckBox::clicked, this, &TOptionsForm::cbThumbsCacheClick);
    connect(cbThumbsSingleFile, &QCheckBox::clicked, this, &TOptionsForm::UpdateCacheControls);
    connect(bbCacheFileLocation, &QPushButton::clicked, this,
            &TOptionsForm::bbCacheFileLocationClick);
    for (QCheckBox* box : {cbThumbsCache, cbThumbsCompression, cbThumbsSingleFile})
        cacheLayout->addWidget(box);
    cacheLayout->addWidget(bbCacheFileLocation, 0, Qt::AlignLeft);
    cbExifThumbnails = new QCheckBox(tr_("Use embedded thumbnails"), thumbs);
    cbThumbsAtOnce = new QCheckBox(tr_("Load all thumbnails at once"), thumbs);
    cbThumbsHideCaption = new QCheckBox(tr_("Hide caption"), thumbs);
    thumbsLayout->addWidget(size);
    thumbsLayout->addWidget(cache);
    for (QCheckBox* box : {cbExifThumbnails, cbThumbsAtOnce, cbThumbsHideCaption})
        thumbsLayout->addWidget(box);
    thumbsLayout->addStretch();
    PageControl1->addTab(thumbs, tr_("Thumbnails"));

    // Startup
    auto* startup = new QWidget(PageControl1);
    auto* startupLayout = new QVBoxLayout(startup);
    auto* initial = new QGroupBox(tr_(" Initial Folder "), startup);
    auto* initialLayout = new QGridLayout(initial);
    RB_LastFolder = new QRadioButton(tr_("Last opened folder"), initial);
    RB_SpecificFolder = new QRadioButton(tr_("Specific folder:"), initial);
    ED_Startupfolder = new QLineEdit(initial);
    ED_Startupfolder->setMinimumWidth(260);
    BB_Startupfolder = new QPushButton(tr_("Browse..."), initial);
    connect(RB_SpecificFolder, &QRadioButton::toggled, this, &TOptionsForm::UpdateStartupFolder);
    connect(BB_Startupfolder, &QPushButton::clicked, this, &TOptionsForm::BB_StartupfolderClick);
    initialLayout->addWidget(RB_LastFolder, 0, 0, 1, 2);
    initialLayout->addWidget(RB_SpecificFolder, 1, 0, 1, 2);
    initialLayout->addWidget(ED_Startupfolder, 2, 0);
    initialLayout->addWidget(BB_Startupfolder, 2, 1);
    startupLayout->addWidget(initial);
    startupLayout->addStretch();
    PageControl1->addTab(startup, tr_("Startup"));
    PageControl1->setCurrentIndex(0);

    auto* buttons = new QDialogButtonBox(this);
    BitBtn1 = buttons->addButton(tr_("&OK"), QDialogButtonBox::AcceptRole);
    BitBtn2 = buttons->addButton(tr_("&Cancel"), QDialogButtonBox::RejectRole);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TOptionsForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    BrowseFolder = [this](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(this, title, start);
    };
    ShowError = [this](const QString& message) {
        QMessageBox::warning(this, windowTitle(), message);
    };
}

void TOptionsForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TOptionsForm::FormShow() {
    Modified = false;
    const TOptions shown = OptionsForDialog(options_, thumbnailCell_);
    CB_Reduce->setChecked(shown.Reduce);
    CB_Magnify->setChecked(shown.Magnify);
    CB_ResetZoom->setChecked(shown.ResetZoom);
    cbMouseZoom->setChecked(shown.MouseWheelZoom);
    CB_showfilename->setChecked(shown.ShowFilename);
    CB_showfiledata->setChecked(shown.ShowFileData);
    CB_Printmark->setChecked(shown.ShowPrintMark);
    seWidth->setValue(shown.ThumbsWidth);
    seHeight->setValue(shown.ThumbsHeight);
    cbThumbsAtOnce->setChecked(shown.ReadThumbsAdvance);
    cbThumbsSingleFile->setChecked(shown.CacheSingleFile);
    cbThumbsCache->setChecked(shown.CacheThumbs);
    cbExifThumbnails->setChecked(shown.ExifThumbs);
    cbThumbsCompression->setChecked(shown.ThumbsCompress);
    cbThumbsHideCaption->setChecked(shown.ThumbsHideCaptions);
    UpdateCacheControls();
    (shown.SpecificFolder ? RB_SpecificFolder : RB_LastFolder)->setChecked(true);
    UpdateStartupFolder();
    ED_Startupfolder->setText(shown.StartupFolder);
}

void TOptionsForm::cbThumbsCacheClick() {
    UpdateCacheControls();
}

void TOptionsForm::UpdateCacheControls() {
    const TCacheControls enabled =
        CacheControlsEnabled(cbThumbsCache->isChecked(), cbThumbsSingleFile->isChecked());
    cbThumbsCompression->setEnabled(enabled.Compression);
    cbThumbsSingleFile->setEnabled(enabled.SingleFolder);
    bbCacheFileLocation->setEnabled(enabled.FolderButton);
}

void TOptionsForm::UpdateStartupFolder() {
    ED_Startupfolder->setEnabled(RB_SpecificFolder->isChecked());
}

void TOptionsForm::btDefaultSizeClick() {
    seWidth->setValue(DefaultThumbSize.width());
    seHeight->setValue(DefaultThumbSize.height());
}

void TOptionsForm::BB_StartupfolderClick() {
    const QString chosen =
        BrowseFolder(tr_("Select the desired initial folder"), ED_Startupfolder->text());
    if (chosen.isEmpty())
        return;
    ED_Startupfolder->setText(chosen);
    RB_SpecificFolder->setChecked(true);
}

void TOptionsForm::bbCacheFileLocationClick() {
    const QString chosen = BrowseFolder(tr_("Select the desired location for the cache files"),
                                        CacheFolderChoiceStart(options_.CacheFileLocation));
    if (chosen.isEmpty())
        return;
    const QString folder = CacheFolderPath(chosen);
    // A folder that cannot hold the cache would silently turn caching off; the old cache
    // stays where it is, in use.
    if (const TOutcome checked = CheckCacheFolder(folder); !checked) {
        ShowError(checked.Reason());
        return;
    }
    options_.CacheFileLocation = folder;
    try {
        TSettingsStore store;
        WriteOptions(store, options_, {&TOptions::CacheFileLocation});
    } catch (const SettingsWriteError& error) {
        ShowError(QString::fromUtf8(error.what()));
    }
    if (CacheFolderApplied)
        CacheFolderApplied();
}

TOptions TOptionsForm::CollectOptions() const {
    TOptions edited = options_;
    edited.Reduce = CB_Reduce->isChecked();
    edited.Magnify = CB_Magnify->isChecked();
    edited.ResetZoom = CB_ResetZoom->isChecked();
    edited.MouseWheelZoom = cbMouseZoom->isChecked();
    edited.ShowFilename = CB_showfilename->isChecked();
    edited.ShowFileData = CB_showfiledata->isChecked();
    edited.ShowPrintMark = CB_Printmark->isChecked();
    seWidth->interpretText();
    seHeight->interpretText();
    edited.ThumbsWidth = seWidth->value();
    edited.ThumbsHeight = seHeight->value();
    edited.ReadThumbsAdvance = cbThumbsAtOnce->isChecked();
    edited.CacheThumbs = cbThumbsCache->isChecked();
    edited.ExifThumbs = cbExifThumbnails->isChecked();
    edited.ThumbsHideCaptions = cbThumbsHideCaption->isChecked();
    edited.ThumbsCompress = cbThumbsCompression->isChecked();
    edited.CacheSingleFile = cbThumbsSingleFile->isChecked();
    edited.SpecificFolder = RB_SpecificFolder->isChecked();
    edited.StartupFolder = ED_Startupfolder->text();
    return edited;
}

void TOptionsForm::BitBtn1Click() {
    const TOptions before = OptionsForDialog(options_, thumbnailCell_);
    options_ = OptionsFromDialog(options_, CollectOptions());
    Modified = options_ != before;
    if (OptionsApplied)
        OptionsApplied();
    try {
        TSettingsStore store;
        SaveDialogOptions(store, options_);
    } catch (const SettingsWriteError& error) {
        // The options are in force for this run all the same.
        ShowError(QString::fromUtf8(error.what()));
    }
    accept();
}
