#pragma once

#include "core/options.h"

#include <QDialog>
#include <QSize>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

// "Options": how the viewer fits and zooms and what it shows, the thumbnails' size and cache,
// and the folder the main window opens at start. Every showing loads the options in force;
// OK puts the edits in force and saves them. A cache folder takes effect and is saved as soon
// as it is chosen (when it can hold the cache).
class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsForm(TOptions& options, QWidget* parent = nullptr);

    // Before each showing: the picture list's thumbnail cell size now.
    void Prepare(QSize thumbnailCell) { thumbnailCell_ = thumbnailCell; }

    // After OK: whether an option changed.
    bool Modified = false;

    void FormShow();
    void BitBtn1Click();
    void cbThumbsCacheClick();
    void btDefaultSizeClick();
    void BB_StartupfolderClick();
    void bbCacheFileLocationClick();

    // The values the controls hold now, over the options in force.
    TOptions CollectOptions() const;

    // The main window puts the options in force: after OK, and after a new cache folder.
    std::function<void()> OptionsApplied;
    std::function<void()> CacheFolderApplied;
    // The folder choice (title, starting folder; empty when cancelled) and the report of a
    // failure; replaced by tests.
    std::function<QString(const QString& title, const QString& start)> BrowseFolder;
    std::function<void(const QString& message)> ShowError;

    QTabWidget* PageControl1;
    QCheckBox* CB_Reduce;
    QCheckBox* CB_Magnify;
    QCheckBox* CB_ResetZoom;
    QCheckBox* cbMouseZoom;
    QCheckBox* CB_showfilename;
    QCheckBox* CB_showfiledata;
    QCheckBox* CB_Printmark;
    QSpinBox* seWidth;
    QSpinBox* seHeight;
    QPushButton* btDefaultSize;
    QCheckBox* cbThumbsCache;
    QCheckBox* cbThumbsCompression;
    QCheckBox* cbThumbsSingleFile;
    QPushButton* bbCacheFileLocation;
    QCheckBox* cbExifThumbnails;
    QCheckBox* cbThumbsAtOnce;
    QCheckBox* cbThumbsHideCaption;
    QRadioButton* RB_LastFolder;
    QRadioButton* RB_SpecificFolder;
    QLineEdit* ED_Startupfolder;
    QPushButton* BB_Startupfolder;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateCacheControls();
    void UpdateStartupFolder();

    TOptions& options_;
    QSize thumbnailCell_;
};

// The dialog created at start, used by the main window's "Options...".
extern TOptionsForm* OptionsForm;
