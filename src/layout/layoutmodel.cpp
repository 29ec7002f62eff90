/*
 * Holds the layout window's decisions without widgets: free helpers for texts, dialog folders,
 * toolbar fitting and sizes, and TLayoutModel, which owns the working and output settings, the
 * geometry, the page on view and the hit list, and edits the session's print list through
 * TSession. Each setting change goes through AfterChange, which clamps the settings, applies the
 * change's rule, resets the preset choice, paginates if the rule says so and asks for a render.
 * The window answers RenderRequested and StatusUpdated. RenderPreview refills the hit list that
 * HitTest, MouseMove, MouseDown and Click read, so mouse handling always follows the last
 * rendering.
 */
#include "layout/layoutmodel.h"

#include "core/session.h"
#include "engine/colorvalue.h"
#include "engine/rounding.h"
#include "platform/i18n.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QStandardPaths>
#include <algorithm>
#include <utility>

namespace {

// The catalogue's texts carry C-style "%d" placeholders, filled in order.
QString WithNumbers(QString text, std::initializer_list<int> numbers) {
    // Each number replaces the first "%d" still left; numbers beyond the placeholders are dropped.
    // E.g. "%d pictures on %d pages" with {12, 3} gives "12 pictures on 3 pages".
    for (int n : numbers) {
        const int at = text.indexOf(QLatin1String("%d"));
        if (at < 0)
            break;
        text.replace(at, 2, QString::number(n));
    }
    return text;
}

// General format, at most four significant digits, the user's decimal separator.
QString ShownNumber(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // With 'g' and precision 4, 215.9 stays "215.9" while 3.14159 becomes "3.142".
    return locale.toString(value, 'g', 4);
}

bool PageHeaderEmpty(const TLayoutSettings& s) {
    // Joining the three texts tests them at once: the header counts as empty only when each of its
    // parts is.
    return (s.TextPH1 + s.TextPH2 + s.TextPH3).isEmpty();
}

} // namespace

// Only Grid and DimensionWizard paginate. Only Grid, Spacing and Margins cancel custom spacing.
// DimensionWizard cannot cancel it, because DimensionWizardConfirmed has just switched custom
// spacing on.
TChangeRule ChangeRuleOf(TSettingChange change) {
    switch (change) {
    case TSettingChange::Grid:
        return {true, true};
    case TSettingChange::Spacing:
    case TSettingChange::Margins:
        return {true, false};
    case TSettingChange::Labeling: // only when a page band appeared or went; see below
    case TSettingChange::Borders:
    case TSettingChange::Shadows:
    case TSettingChange::RotateBestFit:
    case TSettingChange::GrowToFit:
        return {false, false};
    case TSettingChange::DimensionWizard:
        return {false, true};
    }
    // Reached only for a value outside the enumerators, which then sets off nothing.
    return {};
}

QString LayoutFontFamily(int screenPixelsPerInch, const QString& family) {
    return screenPixelsPerInch > 96 ? QStringLiteral("Arial") : family;
}

TDialogStart DialogStart(const QString& proposed, const QString& lastChosen,
                         const QString& currentDir, const QString& fallbackFolder) {
    // A candidate counts only when it names an existing folder, and it comes back cleaned of
    // redundant separators and "." or ".." parts.
    const auto existingFolder = [](const QString& folder) {
        return !folder.isEmpty() && QFileInfo(folder).isDir() ? QDir::cleanPath(folder) : QString();
    };
    const auto folderOf = [](const QString& file) {
        // Only an absolute path yields a folder, so a bare "album.pdf" gives none and the search
        // moves on instead of using the working directory.
        return QFileInfo(file).isAbsolute() ? QFileInfo(file).absolutePath() : QString();
    };
    TDialogStart start;
    // The name is kept even when its folder is gone: proposed "/gone/album.pdf" with an existing
    // currentDir "/photos" gives Folder "/photos" and Name "album.pdf".
    start.Name = QFileInfo(proposed).fileName();
    for (const QString& candidate :
         {folderOf(proposed), folderOf(lastChosen), currentDir, fallbackFolder}) {
        // When none of the four exists, Folder ends up empty.
        start.Folder = existingFolder(candidate);
        if (!start.Folder.isEmpty())
            break;
    }
    return start;
}

QString DefaultDialogFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // writableLocation can return an empty string, which also falls back to the home folder.
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

bool ToolbarsShareARow(int available, int spacing, std::initializer_list<int> widths) {
    int needed = 0;
    for (const int width : widths)
        needed += width;
    // Spacing counts only between toolbars: widths {300, 200} with spacing 6 need 506 pixels, and
    // an empty list needs 0.
    needed += spacing * std::max(0, int(widths.size()) - 1);
    return needed <= available;
}

TPageNavigation PageNavigation(int currentPage, int lastPage) {
    TPageNavigation nav;
    // Pages are zero-based inside and one-based on the label: page 1 of last page 4 shows "2 / 5",
    // with all four buttons enabled.
    nav.Label = QStringLiteral("%1 / %2").arg(currentPage + 1).arg(lastPage + 1);
    nav.First = nav.Prev = currentPage > 0;
    nav.Next = nav.Last = currentPage < lastPage;
    return nav;
}

std::optional<TDimensionTexts> DimensionTexts(int width, int height, int dpiX, int dpiY) {
    // A zero resolution would divide by zero, so it gives no texts and the cell panel's labels are
    // cleared.
    if (dpiX == 0 || dpiY == 0)
        return std::nullopt;
    const auto inches = [](int pixels, int dpi) {
        // Hundredths of an inch, rounded half-even: 850 pixels at 100 dpi give 8.5. The 64-bit
        // product keeps pixels times 100 from overflowing an int.
        return RoundHalfEvenReal(static_cast<double>(int64_t(pixels) * 100) / dpi) / 100.0;
    };
    const auto millimetres = [](int pixels, int dpi) {
        // Tenths of a millimetre: 850 pixels at 100 dpi give 8.5 inches, then 2159 tenths, shown
        // as 215.9.
        return RoundHalfEvenReal(static_cast<double>(pixels) / dpi * 10.0 * 25.4) / 10.0;
    };
    const QString x = QStringLiteral(" x ");
    return TDimensionTexts{ShownNumber(inches(width, dpiX)) + x + ShownNumber(inches(height, dpiY)),
                           ShownNumber(millimetres(width, dpiX)) + x +
                               ShownNumber(millimetres(height, dpiY))};
}

TLayoutModel::TLayoutModel(TSession& session, const QString& presetsFile)
    : session_(session), presets_(presetsFile) {}

const TPictureList& TLayoutModel::Pictures() const {
    return session_.MarkedPictures();
}

void TLayoutModel::UpdateLayoutStatus() {
    // Paginate takes the list to change, so it goes through the session's EditMarkedPictures
    // rather than the read-only Pictures().
    session_.EditMarkedPictures([&](TPictureList& pictures) { state_.Paginate(pictures); });
    const int n = static_cast<int>(Pictures().size());
    if (n > 0) {
        // LastPage is zero-based: a LastPage of 3 with 12 pictures shows "12 pictures on 4 pages";
        // 0 picks the one-page text.
        status_.StatusText = QLatin1Char(' ') +
                             (state_.LastPage == 0 ? WithNumbers(tr_("%d pictures on 1 page"), {n})
                                                   : WithNumbers(tr_("%d pictures on %d pages"),
                                                                 {n, int(state_.LastPage) + 1}));
        status_.Tip = PicturesShownTip();
    } else {
        status_.StatusText = tr_("No picture to print.");
        status_.Tip =
            tr_("Open a saved layout or choose the pictures you want to print in the main window");
    }
    // Also for an empty list, whose only page is the first: no page past the end on view.
    currentPage_ = std::clamp(currentPage_, 0, int(state_.LastPage));
    status_.OutputsEnabled = n > 0;
    emit StatusUpdated();
}

void TLayoutModel::CancelCustomSpacing() {
    // Nothing is emitted when custom spacing is already off, so callers can call this on every
    // change.
    if (!state_.Settings.CustomSpacing)
        return;
    state_.Settings.CustomSpacing = false;
    emit CustomSpacingCancelled();
}

void TLayoutModel::ResetPresetSelection() {
    // The presets report whether the choice actually changed, and the combo is told only then.
    if (presets_.ResetPresetSelection())
        emit PresetSelectionReset();
}

void TLayoutModel::RequestRender() {
    emit RenderRequested();
}

// Order matters: clamping comes first so that pagination and rendering see values in range, and
// pagination comes before the render so the page on view is already clamped to the new page count.
void TLayoutModel::AfterChange(TSettingChange change) {
    // A number typed beyond its box's range never reaches the pages.
    KeepLayoutSettingsInRange(state_.Settings);
    const TChangeRule rule = ChangeRuleOf(change);
    if (rule.CancelsCustomSpacing)
        CancelCustomSpacing();
    ResetPresetSelection();
    if (rule.Paginates)
        UpdateLayoutStatus();
    RequestRender();
}

void TLayoutModel::SetGrid(int columns, int rows) {
    state_.Settings.Columns = columns;
    state_.Settings.Rows = rows;
    AfterChange(TSettingChange::Grid);
}

void TLayoutModel::SetSpacing(int spacing) {
    state_.Settings.Spacing = spacing;
    AfterChange(TSettingChange::Spacing);
}

void TLayoutModel::SetBorders(bool on) {
    // PictureBorder is stored as a number; the check box writes only 1 or 0.
    state_.Settings.PictureBorder = on ? 1 : 0;
    AfterChange(TSettingChange::Borders);
}

void TLayoutModel::SetShadows(bool on) {
    state_.Settings.DropShadow = on;
    AfterChange(TSettingChange::Shadows);
}

void TLayoutModel::SetRotateBestFit(bool on) {
    state_.Settings.RotateBestFit = on;
    AfterChange(TSettingChange::RotateBestFit);
}

void TLayoutModel::SetGrowToFit(bool on) {
    state_.Settings.GrowToFit = on;
    AfterChange(TSettingChange::GrowToFit);
}

void TLayoutModel::MarginsConfirmed(const TLayoutSettings& before) {
    TLayoutSettings& s = state_.Settings;
    KeepLayoutSettingsInRange(s);
    // The margins are compared after clamping, so a value typed out of range that clamps back to
    // the old margin counts as unchanged and sets off nothing.
    if (s.MarginL == before.MarginL && s.MarginT == before.MarginT && s.MarginR == before.MarginR &&
        s.MarginB == before.MarginB)
        return;
    AfterChange(TSettingChange::Margins);
}

void TLayoutModel::LabelingConfirmed(bool headerWasEmpty, bool footerWasEmpty) {
    const TLayoutSettings& s = state_.Settings;
    const bool footerEmpty = (s.TextPF1 + s.TextPF2 + s.TextPF3).isEmpty();
    // A page band appearing or going cancels custom spacing here, which the Labeling rule never
    // does: typing a header into an empty one turns PageHeaderEmpty from true to false.
    if (PageHeaderEmpty(s) != headerWasEmpty || footerEmpty != footerWasEmpty)
        CancelCustomSpacing();
    AfterChange(TSettingChange::Labeling);
}

void TLayoutModel::DimensionWizardConfirmed(int columns, int rows, double spacingX,
                                            double spacingY) {
    TLayoutSettings& s = state_.Settings;
    s.CustomSpacing = true;
    s.CustomSpacingX = spacingX;
    s.CustomSpacingY = spacingY;
    s.Columns = columns;
    s.Rows = rows;
    // The plain spacing takes the smaller custom spacing, rounded half-even: 3.5 and 6.0 give 4.
    s.Spacing = RoundHalfEven(std::min(spacingX, spacingY));
    AfterChange(TSettingChange::DimensionWizard);
}

void TLayoutModel::SetTarget(TOutputTarget target) {
    // Only records the target; the geometry for it comes from ComputeGeometry, and TargetChanged
    // follows.
    target_ = target;
}

void TLayoutModel::TargetChanged() {
    CancelCustomSpacing();
}

void TLayoutModel::SetPrinterPage(const TTargetPage& page) {
    printerPage_ = page;
}

void TLayoutModel::TakePrinterOrientation(bool landscape) {
    state_.Settings.Landscape = landscape;
}

void TLayoutModel::SetOutput(const TOutputSettings& output) {
    output_ = output;
}

void TLayoutModel::SetCurrentDir(const QString& folder) {
    currentDir_ = folder;
}

void TLayoutModel::OpenPresets(const QString& storedPreset) {
    presets_.Open(storedPreset, state_.Settings);
}

void TLayoutModel::ChoosePreset(const QString& comboText, const QString& noneCaption,
                                std::optional<bool> printerLandscape) {
    presets_.ChoosePreset(comboText, noneCaption, state_.Settings, printerLandscape);
}

bool TLayoutModel::AddPreset(const QString& name, std::optional<bool> printerLandscape) {
    return presets_.AddPreset(name, state_.Settings, printerLandscape);
}

bool TLayoutModel::RemoveCurrentPreset() {
    return presets_.RemoveCurrentPreset();
}

void TLayoutModel::SavePreset(const QString& name, std::optional<bool> printerLandscape) {
    presets_.SavePreset(name, state_.Settings, printerLandscape);
}

void TLayoutModel::LoadPresetList() {
    presets_.LoadPresetList();
}

QStringList TLayoutModel::TakePresetWarnings() {
    return presets_.TakeWarnings();
}

void TLayoutModel::GridEdited(bool paginate) {
    if (paginate)
        UpdateLayoutStatus();
    RequestRender();
}

TGridEditResult TLayoutModel::EditGrid(int index, TGridCommand command, int count) {
    TGridEditResult result;
    session_.EditMarkedPictures([&](TPictureList& pictures) {
        // ApplyGridEdit's result is carried out of the lambda by reference, and it decides the
        // follow-up below.
        result = ApplyGridEdit(pictures, index, command, state_.Settings, count);
    });
    if (result.FollowUp != TGridFollowUp::Nothing)
        GridEdited(result.FollowUp == TGridFollowUp::PaginateAndRender);
    return result;
}

void TLayoutModel::EditPictureLabels(int index, const TLabelEdit& edit) {
    // Blank cells and indexes outside the list are refused before the session is asked for an
    // edit.
    if (index < 0 || index >= Pictures().size() || Pictures()[index].isBlank())
        return;
    bool changed = false;
    session_.EditMarkedPictures([&](TPictureList& pictures) {
        TMacroEnv env;
        env.LastPage = state_.LastPage;
        env.CurrentDir = currentDir_;
        // The environment points at the list handed to the lambda, so it is valid only while the
        // edit runs.
        env.Pictures = &pictures;
        changed = edit(pictures[index], state_.Settings, env);
    });
    if (changed)
        RequestRender();
}

TGridEnabling TLayoutModel::GridMenuEnabling(int index) const {
    return GridCommandsEnabled(Pictures(), index, state_.Settings);
}

void TLayoutModel::GoFirst() {
    currentPage_ = 0;
    RequestRender();
}

void TLayoutModel::GoPrev() {
    // Clamped at the first page; a press there still renders the same page.
    currentPage_ = std::max(0, currentPage_ - 1);
    RequestRender();
}

void TLayoutModel::GoNext() {
    // Clamped at LastPage, so GoNext on the last page renders that page again.
    currentPage_ = std::min(int(state_.LastPage), currentPage_ + 1);
    RequestRender();
}

void TLayoutModel::GoLast() {
    currentPage_ = state_.LastPage;
    RequestRender();
}

void TLayoutModel::ShowFirstPage() {
    currentPage_ = 0;
}

void TLayoutModel::ComputeGeometry(QSize panel) {
    geometry_ =
        ComputePageGeometry(target_, output_, state_.Settings.Landscape, printerPage_, panel);
}

QColor TLayoutModel::PreviewBackground() const {
    // The image export shows its own background colour; every other target shows white.
    return target_ == TOutputTarget::Image ? ColorFromValue(output_.OutImageColor) : Qt::white;
}

QImage TLayoutModel::RenderPreview(QSize size, TPictureCache* cache, TPictureSupply* supply) {
    // Clearing first leaves the hit list with only the cells of this rendering; RenderPage fills
    // it through context.Hits.
    state_.ClearHits();
    // A zero or negative size is raised to 1 x 1, so the image and its painter always have pixels.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    SetFontResolution(image, geometry_.Preview.FontDpi);
    const QColor background = PreviewBackground();
    QPainter painter(&image);
    // The sheet: white, hatched where the target cannot print.
    const QRect sheet(0, 0, image.width() - 1, image.height() - 1);
    painter.fillRect(image.rect(), Qt::white);
    painter.setPen(Qt::black);
    painter.setBrush(QBrush(QColor(192, 192, 192), Qt::BDiagPattern));
    painter.drawRect(sheet);
    const QRect printable = geometry_.Preview.PreviewPrintRect;
    // Pen and brush both take the background, so the printable area gets no black outline over the
    // hatching.
    painter.setPen(background);
    painter.setBrush(background);
    painter.drawRect(printable.adjusted(0, 0, -1, -1));
    painter.setBrush(Qt::NoBrush);

    TRect page = TRect::fromQRect(printable);
    // The margins are cut from the printable rectangle in preview pixels.
    ApplyMargins(page, state_.Settings);
    TRenderContext context(state_.Settings, Pictures(), state_.PageGrid, state_.LastPage);
    context.Macros.CurrentDir = currentDir_;
    // The target page's resolution and print size go in, while painting happens on the preview
    // rectangle.
    context.OutputDpiY = geometry_.Page.DpiY;
    context.OutputPrintWidth = geometry_.Page.PrintWidth;
    context.OutputPrintHeight = geometry_.Page.PrintHeight;
    context.Hits = &state_.HitList;
    context.Cache = cache;
    context.Supply = supply;
    RenderPage(painter, page, currentPage_, TRenderTarget::Preview, background, context);
    // measure_ must be stored before ShowCellDimension, which reads it; TellCellsWithoutRoom reads
    // the hit list just filled.
    measure_ = context.Measure;
    ShowCellDimension();
    TellCellsWithoutRoom();
    return image;
}

QString TLayoutModel::PicturesShownTip() {
    return tr_("Right click on a picture to resize, multiply or remove it");
}

// A cell whose labels, spacing and frame leave its picture no room is drawn without it, on
// the page on view as in the outputs: the tip says why, rather than an empty page saying nothing.
void TLayoutModel::TellCellsWithoutRoom() {
    if (Pictures().isEmpty())
        return;
    // A cell has no room when its index names a non-blank picture whose PictureRect has no area;
    // blank cells and indexes outside the list are ignored.
    const bool withoutRoom = std::ranges::any_of(state_.HitList, [&](const THitRecord& hit) {
        return hit.PictureIndex >= 0 && hit.PictureIndex < Pictures().size() &&
               !Pictures()[hit.PictureIndex].isBlank() && !hit.PictureRect.hasArea();
    });
    const QString tip = withoutRoom ? tr_("The cells are too small to hold their pictures: less "
                                          "spacing, smaller margins or fewer label lines give "
                                          "them room.")
                                    : PicturesShownTip();
    // Emitting only on a change keeps each rendering from repeating the window's status update.
    if (status_.Tip == tip)
        return;
    status_.Tip = tip;
    emit StatusUpdated();
}

int TLayoutModel::HitTest(QPoint point) const {
    const THitList& hits = state_.HitList;
    // The first record in list order that holds the point wins; records without a picture index
    // are skipped. Strictness: for a cell from 10 to 20, x = 10 misses.
    for (int i = 0; i < static_cast<int>(hits.size()); ++i) {
        const THitRecord& hit = hits[size_t(i)];
        if (hit.PictureIndex < 0)
            continue;
        const TRect& r = hit.CellRect;
        if (r.Left < point.x() && point.x() < r.Right && r.Top < point.y() && point.y() < r.Bottom)
            return i;
    }
    return -1;
}

bool TLayoutModel::MouseMove(QPoint point) {
    const int before = state_.SelectedHit;
    if (!Pictures().isEmpty()) {
        const int hit = HitTest(point);
        if (hit >= 0) {
            state_.SelectedHit = hit;
            ShowPictureDimension();
            // On a cell the header and footer zones keep their old values; the result tells
            // whether the cell differs from before.
            return hit != before;
        }
        // Leaving a cell clears the selection and puts the cell dimension back in the panel.
        if (state_.SelectedHit >= 0) {
            state_.SelectedHit = -1;
            ShowCellDimension();
        }
    }
    // The zones are updated only away from any cell, or when the list is empty.
    inHeaderZone_ = point.y() < measure_.HeaderZoneBottom;
    inFooterZone_ = point.y() > measure_.FooterZoneTop;
    return state_.SelectedHit != before;
}

bool TLayoutModel::MouseDown(QPoint point) {
    // A press never clears the selection; a miss leaves the last cell selected.
    if (Pictures().isEmpty())
        return false;
    const int hit = HitTest(point);
    if (hit < 0)
        return false;
    state_.SelectedHit = hit;
    return true;
}

TPreviewClick TLayoutModel::Click() const {
    if (const THitRecord* hit = state_.Selected()) {
        // A blank cell has no picture to label.
        const bool picture =
            hit->PictureIndex < Pictures().size() && !Pictures()[hit->PictureIndex].isBlank();
        return picture ? TPreviewClick::PictureLabeling : TPreviewClick::Nothing;
    }
    if (inHeaderZone_)
        return TPreviewClick::PageHeaderLabels;
    if (inFooterZone_)
        return TPreviewClick::PageFooterLabels;
    return TPreviewClick::Nothing;
}

void TLayoutModel::ShowCellDimension() {
    const std::optional<TDimensionTexts> texts = DimensionTexts(
        measure_.CellWidth, measure_.CellHeight, geometry_.Page.DpiX, geometry_.Page.DpiY);
    // The three texts are set together, so a zero resolution clears all of them.
    sizeTitle_ = texts ? tr_("Cell Dimension") : QString();
    sizeInch_ = texts ? texts->Inch : QString();
    sizeMillimetre_ = texts ? texts->Millimetre : QString();
}

void TLayoutModel::ShowPictureDimension() {
    const TPictureRec* picture = SelectedPicture();
    // A blank cell leaves the panel showing what it showed before.
    if (!picture || picture->isBlank())
        return;
    const THitRecord& hit = *state_.Selected();
    const std::optional<TDimensionTexts> texts =
        DimensionTexts(hit.RealWidth, hit.RealHeight, geometry_.Page.DpiX, geometry_.Page.DpiY);
    sizeTitle_ = texts ? tr_("Picture Dimension") : QString();
    sizeInch_ = texts ? texts->Inch : QString();
    sizeMillimetre_ = texts ? texts->Millimetre : QString();
}

int TLayoutModel::SelectedIndex() const {
    const THitRecord* hit = state_.Selected();
    // The hit list comes from the last rendering and the print list may have been edited since, so
    // the index is checked against the current size.
    return hit && hit->PictureIndex >= 0 && hit->PictureIndex < Pictures().size()
               ? hit->PictureIndex
               : -1;
}

const TPictureRec* TLayoutModel::SelectedPicture() const {
    const int index = SelectedIndex();
    return index >= 0 ? &Pictures()[index] : nullptr;
}

void TLayoutModel::LayoutChosenToOpen(const QString& fileName) {
    openDialogName_ = fileName;
}

void TLayoutModel::LayoutChosenToSave(const QString& fileName) {
    saveDialogName_ = fileName;
}

QString TLayoutModel::ProposedSaveName() {
    // An opened layout's name goes to one save only: it is moved out and emptied, and later saves
    // propose the name saved last until another layout is opened.
    if (!openDialogName_.isEmpty())
        saveDialogName_ = std::exchange(openDialogName_, QString());
    return saveDialogName_;
}

TLocatedLayout TLayoutModel::LoadLayout(const QString& fileName) {
    ResetPresetSelection();
    // Nothing in the model changes until the read and LocateLayoutPictures have returned, so a
    // throw from either leaves everything but the preset choice as it was.
    const TLayoutFile stored = ReadLayoutFile(fileName, state_.Settings);
    TLocatedLayout located = LocateLayoutPictures(stored, fileName);
    session_.ReplaceMarkedPictures(std::move(located.Pictures));
    // The pictures were moved into the session; clearing makes the returned record carry only the
    // reports, folder and flags.
    located.Pictures.clear();
    currentDir_ = located.CurrentDir;
    state_.Settings = stored.Settings;
    // The old hits point into the replaced list, so they are dropped until the next rendering.
    state_.ClearHits();
    return located;
}

void TLayoutModel::SaveLayout(const QString& fileName, std::optional<bool> printerLandscape) {
    // A throw from WriteLayoutFile leaves before Landscape is touched.
    WriteLayoutFile(fileName, Pictures(), currentDir_, state_.Settings, printerLandscape);
    // The file holds the printer's orientation, and so do the settings in use from now on.
    if (printerLandscape)
        state_.Settings.Landscape = *printerLandscape;
}
