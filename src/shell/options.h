#pragma once

#include "core/programoptions.h"

#include <QDialog>
#include <QList>
#include <QSize>
#include <memory>
#include <utility>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TSession;

// The folder choice and the report of a failure: the user by default, tests in their place.
class TOptionsPrompts {
public:
    virtual ~TOptionsPrompts() = default;
    // The folder chosen, starting at start; empty when cancelled.
    virtual QString BrowseFolder(QWidget& parent, const QString& title, const QString& start) = 0;
    virtual void ShowError(QWidget& parent, const QString& message) = 0;
};

// "Options": how the viewer fits and zooms and what it shows, the thumbnails' size and cache,
// and the folder the main window opens at start. Every showing loads the options in force;
// OK puts the edits in force and saves them. A cache folder takes effect and is saved as soon
// as it is chosen (when it can hold the cache).
//
// Its controls are named by the option they edit ("magnifyBox", "widthSpin",
// "cacheFolderButton", "startupFolderEdit", "okButton", ...).
class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    // Edits the session's options; without prompts it asks the user through the standard
    // folder dialog and message box.
    explicit TOptionsForm(TSession& session, QWidget* parent = nullptr,
                          std::unique_ptr<TOptionsPrompts> prompts = nullptr);
    ~TOptionsForm() override;

    enum TPage { ViewerPage, ThumbnailsPage, StartupPage };
    void ShowPage(TPage page);

    // Before each showing: the picture list's thumbnail cell size now.
    void Prepare(QSize thumbnailCell) { thumbnailCell_ = thumbnailCell; }

    // After OK: whether an option changed.
    bool Modified() const { return modified_; }

signals:
    // The main window puts the options in force: after OK, and after a new cache folder.
    void OptionsApplied();
    void CacheFolderApplied();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* CreateViewerPage();
    QWidget* CreateThumbnailsPage();
    QGroupBox* CreateThumbnailSizeGroup(QWidget* parent);
    QGroupBox* CreateCacheGroup(QWidget* parent);
    QWidget* CreateStartupPage();
    // A check box that edits one switch of the options.
    QCheckBox* CreateBox(const char* objectName, const char* caption, bool TOptions::*option,
                         QWidget* parent);

    // Puts the options in force on the controls.
    void LoadControls();
    // The values the controls hold now, over the options in force.
    TOptions CollectOptions() const;
    void AcceptEdits();
    void UseDefaultSize();
    void ChooseStartupFolder();
    void ChooseCacheFolder();
    void UpdateCacheControls();
    void UpdateStartupFolder();

    TSession& session_;
    std::unique_ptr<TOptionsPrompts> prompts_;
    QSize thumbnailCell_;
    bool modified_ = false;

    // Every check box with the switch it edits: showing loads them, OK collects them.
    QList<std::pair<QCheckBox*, bool TOptions::*>> boxes_;
    QTabWidget* pages_ = nullptr;
    QSpinBox* widthSpin_ = nullptr;
    QSpinBox* heightSpin_ = nullptr;
    QCheckBox* cacheBox_ = nullptr;
    QCheckBox* compressionBox_ = nullptr;
    QCheckBox* singleFolderBox_ = nullptr;
    QPushButton* cacheFolderButton_ = nullptr;
    QRadioButton* lastFolderRadio_ = nullptr;
    QRadioButton* specificFolderRadio_ = nullptr;
    QLineEdit* startupFolderEdit_ = nullptr;
};
