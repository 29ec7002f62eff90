#pragma once

#include "core/picturerec.h"
#include "layout/engine/geometry.h"
#include "layout/engine/gridedit.h"
#include "layout/engine/layoutfile.h"
#include "layout/engine/layoutstate.h"
#include "layout/engine/outputsettings.h"
#include "layout/engine/presets.h"
#include "layout/engine/render.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>

class TPictureCache;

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

class TLayoutModel {
public:
    // presetsFile: the presets file ("presets.dat" in the user's data folder by default).
    explicit TLayoutModel(TPictureList& pictures, const QString& presetsFile = PresetsFile());

    TPictureList& Pictures; // MarkedPictures: edited in place, handed nothing back
    TLayoutState State;
    TOutputSettings Output;
    TOutputTarget Target = TOutputTarget::Printer;
    TTargetPage PrinterPage; // the current printer's page, when there is a printer
    TPageGeometry Geometry;  // of the target, at the preview panel's size
    TPageMeasure Measure;    // what the last preview rendering measured
    int CurrentPage = 0;
    QString CurrentDir;
    TPresets Presets; // the presets file and the choice among its presets
    TLayoutStatus Status;
    bool InHeaderZone = false;
    bool InFooterZone = false;
    // The cell panel.
    QString SizeTitle;
    QString SizeInch;
    QString SizeMillimetre;

    // What the window does on the model's behalf.
    std::function<void()> Render;        // render the preview again
    std::function<void()> StatusUpdated; // paginated: show the status line, tip and outputs
    std::function<void()> CustomSpacingCancelled; // tell the user; recolour the spacing edit
    std::function<void()> PresetSelectionReset;   // show "<None>" in the preset combo

    TLayoutSettings& Settings() { return State.Settings; }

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
    // After the output tab changed and the geometry was computed for the new target.
    void TargetChanged();

    // Grid edits change the print list, never the settings: no preset reset. A rotation
    // does not move pictures between pages, so it only renders.
    void GridEdited(bool paginate);
    // The grid menu's command on the record at index (the cell the menu was opened on),
    // followed by what the edit calls for.
    TGridEditResult EditGrid(int index, TGridCommand command, int count = 1);
    TGridEnabling GridMenuEnabling(int index) const;

    // Page navigation.
    TPageNavigation Navigation() const { return PageNavigation(CurrentPage, State.LastPage); }
    void GoFirst();
    void GoPrev();
    void GoNext();
    void GoLast();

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
    QString OpenDialogName;
    QString SaveDialogName = QStringLiteral("layout.qly");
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
    TPictureRec* SelectedPicture();
    int SelectedIndex() const;

private:
    void AfterChange(TSettingChange change);
};
