#include "layout/layoutmodel.h"
#include "layout/engine/colorvalue.h"

#include "layout/engine/rounding.h"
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
    return locale.toString(value, 'g', 4);
}

bool PageHeaderEmpty(const TLayoutSettings& s) {
    return (s.TextPH1 + s.TextPH2 + s.TextPH3).isEmpty();
}

} // namespace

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
    return {};
}

QString LayoutFontFamily(int screenPixelsPerInch, const QString& family) {
    return screenPixelsPerInch > 96 ? QStringLiteral("Arial") : family;
}

TDialogStart DialogStart(const QString& proposed, const QString& lastChosen,
                         const QString& currentDir, const QString& fallbackFolder) {
    const auto existingFolder = [](const QString& folder) {
        return !folder.isEmpty() && QFileInfo(folder).isDir() ? QDir::cleanPath(folder) : QString();
    };
    const auto folderOf = [](const QString& file) {
        return QFileInfo(file).isAbsolute() ? QFileInfo(file).absolutePath() : QString();
    };
    TDialogStart start;
    start.Name = QFileInfo(proposed).fileName();
    for (const QString& candidate :
         {folderOf(proposed), folderOf(lastChosen), currentDir, fallbackFolder}) {
        start.Folder = existingFolder(candidate);
        if (!start.Folder.isEmpty())
            break;
    }
    return start;
}

QString DefaultDialogFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

bool ToolbarsShareARow(int available, int spacing, std::initializer_list<int> widths) {
    int needed = 0;
    for (const int width : widths)
        needed += width;
    needed += spacing * std::max(0, int(widths.size()) - 1);
    return needed <= available;
}

TPageNavigation PageNavigation(int currentPage, int lastPage) {
    TPageNavigation nav;
    nav.Label = QStringLiteral("%1 / %2").arg(currentPage + 1).arg(lastPage + 1);
    nav.First = nav.Prev = currentPage > 0;
    nav.Next = nav.Last = currentPage < lastPage;
    return nav;
}

std::optional<TDimensionTexts> DimensionTexts(int width, int height, int dpiX, int dpiY) {
    if (dpiX == 0 || dpiY == 0)
        return std::nullopt;
    const auto inches = [](int pixels, int dpi) {
        return RoundHalfEvenReal(static_cast<double>(int64_t(pixels) * 100) / dpi) / 100.0;
    };
    const auto millimetres = [](int pixels, int dpi) {
        return RoundHalfEvenReal(static_cast<double>(pixels) / dpi * 10.0 * 25.4) / 10.0;
    };
    const QString x = QStringLiteral(" x ");
    return TDimensionTexts{ShownNumber(inches(width, dpiX)) + x + ShownNumber(inches(height, dpiY)),
                           ShownNumber(millimetres(width, dpiX)) + x +
                               ShownNumber(millimetres(height, dpiY))};
}

TLayoutModel::TLayoutModel(TPictureList& pictures, const QString& presetsFile)
    : Pictures(pictures), Presets(presetsFile) {}

void TLayoutModel::UpdateLayoutStatus() {
    State.Paginate(Pictures);
    const int n = static_cast<int>(Pictures.size());
    if (n > 0) {
        Status.StatusText =
            QLatin1Char(' ') + (State.LastPage == 0 ? WithNumbers(tr_("%d pictures on 1 page"), {n})
                                                    : WithNumbers(tr_("%d pictures on %d pages"),
                                                                  {n, int(State.LastPage) + 1}));
        Status.Tip = tr_("Right click on a picture to resize, multiply or remove it");
    } else {
        Status.StatusText = tr_("No picture to print.");
        Status.Tip =
            tr_("Open a saved layout or choose the pictures you want to print in the main window");
    }
    // Also for an empty list, whose only page is the first: no page past the end on view.
    CurrentPage = std::clamp(CurrentPage, 0, int(State.LastPage));
    Status.OutputsEnabled = n > 0;
    if (StatusUpdated)
        StatusUpdated();
}

void TLayoutModel::CancelCustomSpacing() {
    if (!Settings().CustomSpacing)
        return;
    Settings().CustomSpacing = false;
    if (CustomSpacingCancelled)
        CustomSpacingCancelled();
}

void TLayoutModel::ResetPresetSelection() {
    if (Presets.ResetPresetSelection() && PresetSelectionReset)
        PresetSelectionReset();
}

void TLayoutModel::RequestRender() {
    if (Render)
        Render();
}

void TLayoutModel::AfterChange(TSettingChange change) {
    // A number typed beyond its box's range never reaches the pages.
    KeepLayoutSettingsInRange(Settings());
    const TChangeRule rule = ChangeRuleOf(change);
    if (rule.CancelsCustomSpacing)
        CancelCustomSpacing();
    ResetPresetSelection();
    if (rule.Paginates)
        UpdateLayoutStatus();
    RequestRender();
}

void TLayoutModel::SetGrid(int columns, int rows) {
    Settings().Columns = columns;
    Settings().Rows = rows;
    AfterChange(TSettingChange::Grid);
}

void TLayoutModel::SetSpacing(int spacing) {
    Settings().Spacing = spacing;
    AfterChange(TSettingChange::Spacing);
}

void TLayoutModel::SetBorders(bool on) {
    Settings().PictureBorder = on ? 1 : 0;
    AfterChange(TSettingChange::Borders);
}

void TLayoutModel::SetShadows(bool on) {
    Settings().DropShadow = on;
    AfterChange(TSettingChange::Shadows);
}

void TLayoutModel::SetRotateBestFit(bool on) {
    Settings().RotateBestFit = on;
    AfterChange(TSettingChange::RotateBestFit);
}

void TLayoutModel::SetGrowToFit(bool on) {
    Settings().GrowToFit = on;
    AfterChange(TSettingChange::GrowToFit);
}

void TLayoutModel::MarginsConfirmed(const TLayoutSettings& before) {
    TLayoutSettings& s = Settings();
    KeepLayoutSettingsInRange(s);
    if (s.MarginL == before.MarginL && s.MarginT == before.MarginT && s.MarginR == before.MarginR &&
        s.MarginB == before.MarginB)
        return;
    AfterChange(TSettingChange::Margins);
}

void TLayoutModel::LabelingConfirmed(bool headerWasEmpty, bool footerWasEmpty) {
    const TLayoutSettings& s = Settings();
    const bool footerEmpty = (s.TextPF1 + s.TextPF2 + s.TextPF3).isEmpty();
    if (PageHeaderEmpty(s) != headerWasEmpty || footerEmpty != footerWasEmpty)
        CancelCustomSpacing();
    AfterChange(TSettingChange::Labeling);
}

void TLayoutModel::DimensionWizardConfirmed(int columns, int rows, double spacingX,
                                            double spacingY) {
    TLayoutSettings& s = Settings();
    s.CustomSpacing = true;
    s.CustomSpacingX = spacingX;
    s.CustomSpacingY = spacingY;
    s.Columns = columns;
    s.Rows = rows;
    s.Spacing = RoundHalfEven(std::min(spacingX, spacingY));
    AfterChange(TSettingChange::DimensionWizard);
}

void TLayoutModel::TargetChanged() {
    CancelCustomSpacing();
}

void TLayoutModel::GridEdited(bool paginate) {
    if (paginate)
        UpdateLayoutStatus();
    RequestRender();
}

TGridEditResult TLayoutModel::EditGrid(int index, TGridCommand command, int count) {
    const TGridEditResult result = ApplyGridEdit(Pictures, index, command, Settings(), count);
    if (result.FollowUp != TGridFollowUp::Nothing)
        GridEdited(result.FollowUp == TGridFollowUp::PaginateAndRender);
    return result;
}

TGridEnabling TLayoutModel::GridMenuEnabling(int index) const {
    return GridCommandsEnabled(Pictures, index, State.Settings);
}

void TLayoutModel::GoFirst() {
    CurrentPage = 0;
    RequestRender();
}

void TLayoutModel::GoPrev() {
    CurrentPage = std::max(0, CurrentPage - 1);
    RequestRender();
}

void TLayoutModel::GoNext() {
    CurrentPage = std::min(int(State.LastPage), CurrentPage + 1);
    RequestRender();
}

void TLayoutModel::GoLast() {
    CurrentPage = State.LastPage;
    RequestRender();
}

void TLayoutModel::ComputeGeometry(QSize panel) {
    Geometry = ComputePageGeometry(Target, Output, Settings().Landscape, PrinterPage, panel);
}

QColor TLayoutModel::PreviewBackground() const {
    return Target == TOutputTarget::Image ? ColorFromValue(Output.OutImageColor) : Qt::white;
}

QImage TLayoutModel::RenderPreview(QSize size, TPictureCache* cache, TPictureSupply* supply) {
    State.ClearHits();
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    SetFontResolution(image, Geometry.Preview.FontDpi);
    const QColor background = PreviewBackground();
    QPainter painter(&image);
    // The sheet: white, hatched where the target cannot print.
    const QRect sheet(0, 0, image.width() - 1, image.height() - 1);
    painter.fillRect(image.rect(), Qt::white);
    painter.setPen(Qt::black);
    painter.setBrush(QBrush(QColor(192, 192, 192), Qt::BDiagPattern));
    painter.drawRect(sheet);
    const QRect printable = Geometry.Preview.PreviewPrintRect;
    painter.setPen(background);
    painter.setBrush(background);
    painter.drawRect(printable.adjusted(0, 0, -1, -1));
    painter.setBrush(Qt::NoBrush);

    TRect page = TRect::fromQRect(printable);
    ApplyMargins(page, Settings());
    TRenderContext context(Settings(), Pictures, State.PageGrid, State.LastPage);
    context.Macros.CurrentDir = CurrentDir;
    context.OutputDpiY = Geometry.Page.DpiY;
    context.OutputPrintWidth = Geometry.Page.PrintWidth;
    context.OutputPrintHeight = Geometry.Page.PrintHeight;
    context.Hits = &State.HitList;
    context.Cache = cache;
    context.Supply = supply;
    RenderPage(painter, page, CurrentPage, TRenderTarget::Preview, background, context);
    Measure = context.Measure;
    ShowCellDimension();
    return image;
}

int TLayoutModel::HitTest(QPoint point) const {
    const THitList& hits = State.HitList;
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
    const int before = State.SelectedHit;
    if (!Pictures.isEmpty()) {
        const int hit = HitTest(point);
        if (hit >= 0) {
            State.SelectedHit = hit;
            ShowPictureDimension();
            return hit != before;
        }
        if (State.SelectedHit >= 0) {
            State.SelectedHit = -1;
            ShowCellDimension();
        }
    }
    InHeaderZone = point.y() < Measure.HeaderZoneBottom;
    InFooterZone = point.y() > Measure.FooterZoneTop;
    return State.SelectedHit != before;
}

bool TLayoutModel::MouseDown(QPoint point) {
    if (Pictures.isEmpty())
        return false;
    const int hit = HitTest(point);
    if (hit < 0)
        return false;
    State.SelectedHit = hit;
    return true;
}

TPreviewClick TLayoutModel::Click() const {
    if (const THitRecord* hit = State.Selected()) {
        // A blank cell has no picture to label.
        const bool picture =
            hit->PictureIndex < Pictures.size() && !Pictures[hit->PictureIndex].isBlank();
        return picture ? TPreviewClick::PictureLabeling : TPreviewClick::Nothing;
    }
    if (InHeaderZone)
        return TPreviewClick::PageHeaderLabels;
    if (InFooterZone)
        return TPreviewClick::PageFooterLabels;
    return TPreviewClick::Nothing;
}

void TLayoutModel::ShowCellDimension() {
    const std::optional<TDimensionTexts> texts = DimensionTexts(
        Measure.CellWidth, Measure.CellHeight, Geometry.Page.DpiX, Geometry.Page.DpiY);
    SizeTitle = texts ? tr_("Cell Dimension") : QString();
    SizeInch = texts ? texts->Inch : QString();
    SizeMillimetre = texts ? texts->Millimetre : QString();
}

void TLayoutModel::ShowPictureDimension() {
    const TPictureRec* picture = SelectedPicture();
    if (!picture || picture->isBlank())
        return;
    const THitRecord& hit = *State.Selected();
    const std::optional<TDimensionTexts> texts =
        DimensionTexts(hit.RealWidth, hit.RealHeight, Geometry.Page.DpiX, Geometry.Page.DpiY);
    SizeTitle = texts ? tr_("Picture Dimension") : QString();
    SizeInch = texts ? texts->Inch : QString();
    SizeMillimetre = texts ? texts->Millimetre : QString();
}

int TLayoutModel::SelectedIndex() const {
    const THitRecord* hit = State.Selected();
    return hit && hit->PictureIndex >= 0 && hit->PictureIndex < Pictures.size() ? hit->PictureIndex
                                                                                : -1;
}

TPictureRec* TLayoutModel::SelectedPicture() {
    const int index = SelectedIndex();
    return index >= 0 ? &Pictures[index] : nullptr;
}

QString TLayoutModel::ProposedSaveName() {
    if (!OpenDialogName.isEmpty())
        SaveDialogName = std::exchange(OpenDialogName, QString());
    return SaveDialogName;
}

TLocatedLayout TLayoutModel::LoadLayout(const QString& fileName) {
    ResetPresetSelection();
    const TLayoutFile stored = ReadLayoutFile(fileName, Settings());
    TLocatedLayout located = LocateLayoutPictures(stored, fileName);
    Pictures = std::move(located.Pictures);
    located.Pictures.clear();
    CurrentDir = located.CurrentDir;
    Settings() = stored.Settings;
    State.ClearHits();
    return located;
}

void TLayoutModel::SaveLayout(const QString& fileName, std::optional<bool> printerLandscape) {
    WriteLayoutFile(fileName, Pictures, CurrentDir, Settings(), printerLandscape);
    // The file holds the printer's orientation, and so do the settings in use from now on.
    if (printerLandscape)
        Settings().Landscape = *printerLandscape;
}
