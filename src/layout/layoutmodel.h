#pragma once

#include "core/picturerec.h"
#include "engine/geometry.h"
#include "engine/gridedit.h"
#include "engine/layoutfile.h"
#include "engine/layoutstate.h"
#include "engine/macros.h"
#include "engine/outputsettings.h"
#include "engine/presets.h"
#include "engine/render.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>

class TPictureCache;
class TSession;

// The layout window's state and decisions without a widget: what each control changes and
// what a change sets off, the status line, the page on view, the preview's cells under the
// mouse and the size labels. The window maps it to widgets; tests drive it directly.

// The controls and dialogs of the left column that change layout settings.
enum class TSettingChange {
    Grid, // columns or rows
    Spacing,
    Borders,
    Shadows,
    RotateBestFit,
    GrowToFit,
    Margins,        // the margins dialog confirmed with a changed margin
    Labeling,       // the labeling dialog confirmed with a change
    DimensionWizard // the dimension wizard confirmed
};

// What a change sets off besides writing its setting, resetting the preset choice and
// rendering, which every change does.
struct TChangeRule {
    bool CancelsCustomSpacing = false; // while custom spacing is on
    bool Paginates = false;
};
TChangeRule ChangeRuleOf(TSettingChange change);

// The preview's picture cache, in bytes. A 12-megapixel photo decoded for the preview takes
// about 0.75 MB, so this keeps a dozen pages of 4 x 5 photos for stepping back and forth, and
// memory stays flat however long the print list.
inline constexpr qint64 PreviewCacheBytes = qint64(192) << 20;

// On a screen of more than 96 pixels per inch the window takes "Arial"; otherwise it keeps
// the family it has.
QString LayoutFontFamily(int screenPixelsPerInch, const QString& family);

// Where a save or open dialog of the layout window (layouts, PDF, image) starts: the folder it
// shows and the file name it proposes.
struct TDialogStart {
    QString Folder;
    QString Name; // empty: the dialog proposes no name
    // The name in the folder, for QFileDialog::selectFile; the folder alone without a name.
    QString Path() const { return Name.isEmpty() ? Folder : Folder + u'/' + Name; }
    bool operator==(const TDialogStart&) const = default;
};
// proposed: the name the dialog proposes, bare ("album.pdf") or with the folder of an earlier
// choice; lastChosen: the file chosen last in that dialog, or empty. The folder is the first
// that exists of: the proposal's own folder, the last choice's folder, the print list's folder
// (currentDir), and the fallback folder; never the folder the program was started in.
TDialogStart DialogStart(const QString& proposed, const QString& lastChosen,
                         const QString& currentDir, const QString& fallbackFolder);
// The fallback for DialogStart: the user's Pictures folder, or the home folder without one.
QString DefaultDialogFolder();

// Whether toolbars of these widths fit side by side, with the spacing between them, into the
// width available; otherwise they go one above the other, so that none hides an item.
bool ToolbarsShareARow(int available, int spacing, std::initializer_list<int> widths);

struct TLayoutStatus {
    QString StatusText;
    QString Tip;
    bool OutputsEnabled = false; // printing, both exports and saving the layout
    bool operator==(const TLayoutStatus&) const = default;
};

struct TPageNavigation {
    QString Label; // "2 / 5"
    bool First = false;
    bool Prev = false;
    bool Next = false;
    bool Last = false;
    bool operator==(const TPageNavigation&) const = default;
};
TPageNavigation PageNavigation(int currentPage, int lastPage);

// A size in target pixels as the cell panel shows it: inches and millimetres, "w x h".
// Nothing when a resolution is 0.
struct TDimensionTexts {
    QString Inch;
    QString Millimetre;
    bool operator==(const TDimensionTexts&) const = default;
};
std::optional<TDimensionTexts> DimensionTexts(int width, int height, int dpiX, int dpiY);

// What a left click on the preview leads to.
enum class TPreviewClick { Nothing, PictureLabeling, PageHeaderLabels, PageFooterLabels };

class TLayoutModel : public QObject {
    Q_OBJECT
public:
    // session: its print list, MarkedPictures, is what the window lays out; the model changes
    // it through the session. presetsFile: the presets file ("presets.dat" in the user's data
    // folder by default).
    explicit TLayoutModel(TSession& session, const QString& presetsFile = PresetsFile());

    // What the window shows. Each changes only through the functions below.
    const TPictureList& Pictures() const; // MarkedPictures
    const TLayoutState& State() const { return state_; }
    const TLayoutSettings& Settings() const { return state_.Settings; }
    const TOutputSettings& Output() const { return output_; }
    TOutputTarget Target() const { return target_; }
    // The current printer's page, when there is a printer.
    const TTargetPage& PrinterPage() const { return printerPage_; }
    const TPageGeometry& Geometry() const {
        return geometry_;
    }                                                        // of the target, at the panel's size
    const TPageMeasure& Measure() const { return measure_; } // what the last preview measured
    int CurrentPage() const { return currentPage_; }
    const QString& CurrentDir() const { return currentDir_; }
    const TPresets& Presets() const { return presets_; } // the file and the choice among them
    const TLayoutStatus& Status() const { return status_; }
    bool InHeaderZone() const { return inHeaderZone_; }
    bool InFooterZone() const { return inFooterZone_; }
    // The cell panel.
    const QString& SizeTitle() const { return sizeTitle_; }
    const QString& SizeInch() const { return sizeInch_; }
    const QString& SizeMillimetre() const { return sizeMillimetre_; }

    // The settings dialogs (margins, labeling, PDF options, and the dimension wizard's unit)
    // are bound to the working settings and write them when confirmed; MarginsConfirmed,
    // LabelingConfirmed and the output tab then set off what the change calls for. Nothing
    // else writes through these.
    TLayoutSettings& SettingsForDialogs() { return state_.Settings; }
    // The PDF and image options dialogs are bound to the output settings likewise.
    TOutputSettings& OutputForDialogs() { return output_; }

    // Paginates, keeps CurrentPage within the pages, and sets the status line, the tip and
    // which outputs are enabled.
    void UpdateLayoutStatus();
    // Switches custom spacing off (and tells the window); only while it is on.
    void CancelCustomSpacing();
    // The working settings are in use from now on; the named preset is remembered.
    void ResetPresetSelection();
    void RequestRender();

    // The setting controls. Each writes its setting (brought within the control's range),
    // then cancels custom spacing, resets the preset choice, paginates and renders as the
    // change's rule says.
    void SetGrid(int columns, int rows);
    void SetSpacing(int spacing);
    void SetBorders(bool on);
    void SetShadows(bool on);
    void SetRotateBestFit(bool on);
    void SetGrowToFit(bool on);
    // After the margins dialog has written its values; acts only when one differs.
    void MarginsConfirmed(const TLayoutSettings& before);
    // After the labeling dialog was confirmed with a change; before tells whether the page
    // header and footer were empty.
    void LabelingConfirmed(bool headerWasEmpty, bool footerWasEmpty);
    void DimensionWizardConfirmed(int columns, int rows, double spacingX, double spacingY);

    // The output side. SetTarget alone changes nothing else; TargetChanged follows a change
    // of the output tab once the geometry was computed for the new target.
    void SetTarget(TOutputTarget target);
    void TargetChanged();
    void SetPrinterPage(const TTargetPage& page);
    // The printer's page setup chose an orientation: the settings take it, nothing more.
    void TakePrinterOrientation(bool landscape);
    // The output settings as stored, read when the window is created.
    void SetOutput(const TOutputSettings& output);

    // The folder of the layout's pictures, as the main window hands it over.
    void SetCurrentDir(const QString& folder);

    // Presets. Each acts on the working settings; the window shows the presets afterwards.
    // Opens the presets file and the preset stored at the last close.
    void OpenPresets(const QString& storedPreset);
    // The preset combo chose an entry.
    void ChoosePreset(const QString& comboText, const QString& noneCaption,
                      std::optional<bool> printerLandscape);
    bool AddPreset(const QString& name, std::optional<bool> printerLandscape);
    bool RemoveCurrentPreset();
    // The working settings as the preset of that name (NonePreset when the window closes).
    void SavePreset(const QString& name, std::optional<bool> printerLandscape);
    void LoadPresetList();
    QStringList TakePresetWarnings();

    // Grid edits change the print list, never the settings: no preset reset. A rotation
    // does not move pictures between pages, so it only renders.
    void GridEdited(bool paginate);
    // The grid menu's command on the record at index (the cell the menu was opened on),
    // followed by what the edit calls for.
    TGridEditResult EditGrid(int index, TGridCommand command, int count = 1);
    TGridEnabling GridMenuEnabling(int index) const;
    // The picture labeling dialog on the record at index (nothing for a blank cell or an
    // index outside the list): edit gets the record to change, the settings and the macro
    // environment, and says whether it changed the record. Own texts belong to the picture,
    // not to the settings: a change renders, without a preset reset or new pages.
    using TLabelEdit = std::function<bool(TPictureRec&, const TLayoutSettings&, const TMacroEnv&)>;
    void EditPictureLabels(int index, const TLabelEdit& edit);

    // Page navigation.
    TPageNavigation Navigation() const { return PageNavigation(currentPage_, state_.LastPage); }
    void GoFirst();
    void GoPrev();
    void GoNext();
    void GoLast();
    // The window is shown on its first page; it renders once its geometry is known.
    void ShowFirstPage();

    // Page geometry of the target at the preview panel's size.
    void ComputeGeometry(QSize panel);
    // Renders the page on view at the size (the paint box's): the sheet with its hatched
    // unprintable edge, the printable area in the background colour, the page. Empties and
    // fills the hit list, stores the measurements and shows the cell dimension.
    // With a supply, the pictures come from it alone (see TPictureSupply).
    QImage RenderPreview(QSize size, TPictureCache* cache = nullptr,
                         TPictureSupply* supply = nullptr);
    QColor PreviewBackground() const;

    // The cell whose rectangle holds the point strictly (an edge is outside), or -1.
    int HitTest(QPoint point) const;
    // A mouse move over the preview: follows the cell under the mouse and the page-band
    // zones. True when the cell under the mouse changed.
    bool MouseMove(QPoint point);
    // A mouse press: selects the cell hit (nothing with an empty list or no cell hit).
    // True when a cell is hit, for which a right press opens the grid menu.
    bool MouseDown(QPoint point);
    // What a left click (after its press) does.
    TPreviewClick Click() const;

    void ShowCellDimension();
    void ShowPictureDimension();

    // Layout files. OpenDialogName is the layout opened last, until "Save Layout" takes it
    // over; SaveDialogName the name saved last.
    const QString& OpenDialogName() const { return openDialogName_; }
    const QString& SaveDialogName() const { return saveDialogName_; }
    void LayoutChosenToOpen(const QString& fileName);
    void LayoutChosenToSave(const QString& fileName);
    // What "Save Layout" proposes: the layout opened last, else the name saved last.
    QString ProposedSaveName();
    // The preset choice turns to "<None>" first, whatever follows. The file is read whole
    // and located before anything changes; then it replaces the print list, CurrentDir and
    // the keyed settings. A file that cannot be read raises DataFileError and leaves all of
    // them as they were. The caller paginates.
    TLocatedLayout LoadLayout(const QString& fileName);
    // Saves the print list, CurrentDir and the settings; changes nothing but "Landscape",
    // which takes the printer's orientation. Raises DataFileError; an older file stays.
    void SaveLayout(const QString& fileName, std::optional<bool> printerLandscape);

    // The record of the cell under the mouse, or nullptr.
    const TPictureRec* SelectedPicture() const;
    int SelectedIndex() const;

signals:
    // What the window does on the model's behalf.
    void RenderRequested();        // render the preview again
    void StatusUpdated();          // paginated: show the status line, tip and outputs
    void CustomSpacingCancelled(); // tell the user; recolour the spacing edit
    void PresetSelectionReset();   // show "<None>" in the preset combo

private:
    // The tip while the pictures have room in their cells.
    static QString PicturesShownTip();
    // After a rendering: the tip says when cells on view are too small for their pictures.
    void TellCellsWithoutRoom();
    void AfterChange(TSettingChange change);

    TSession& session_;
    TLayoutState state_;
    TOutputSettings output_;
    TOutputTarget target_ = TOutputTarget::Printer;
    TTargetPage printerPage_;
    TPageGeometry geometry_;
    TPageMeasure measure_;
    int currentPage_ = 0;
    QString currentDir_;
    TPresets presets_;
    TLayoutStatus status_;
    bool inHeaderZone_ = false;
    bool inFooterZone_ = false;
    QString sizeTitle_;
    QString sizeInch_;
    QString sizeMillimetre_;
    QString openDialogName_;
    QString saveDialogName_ = QStringLiteral("layout.qly");
};
