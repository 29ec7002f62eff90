#include "layout/outputdialogs.h"

#include "engine/geometry.h"
#include "layout/layoutmodel.h"
#include "layout/progress.h"
#include "platform/i18n.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QUrl>
#include <algorithm>

namespace {

// Shows how an output ended when the user has to know: a failed page or a failed output.
void ShowOutcome(QWidget* parent, const TOutputResult& result) {
    if (result.Status != TOutputStatus::PageFailed && result.Status != TOutputStatus::Failed)
        return;
    QString text = result.Message;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    if (!result.Details.isEmpty())
        box.setDetailedText(result.Details);
    box.exec();
}

// Keeps the layout window disabled for as long as an output runs.
class BusyWindow {
public:
    explicit BusyWindow(TOutputHooks& hooks) : hooks_(hooks) { hooks_.SetBusy(true); }
    ~BusyWindow() { hooks_.SetBusy(false); }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    TOutputHooks& hooks_;
};

} // namespace

QList<int> PagesToPrint(QPrinter::PrintRange range, const QPageRanges& ranges, int currentPage,
                        int lastPage) {
    QList<int> pages;
    switch (range) {
    case QPrinter::Selection:
    case QPrinter::CurrentPage:
        pages << std::clamp(currentPage, 0, lastPage);
        break;
    case QPrinter::PageRange:
        for (int page = 0; page <= lastPage; ++page)
            if (ranges.contains(page + 1))
                pages << page;
        break;
    case QPrinter::AllPages:
        for (int page = 0; page <= lastPage; ++page)
            pages << page;
        break;
    }
    return pages;
}

QString ProposedImageName(int lastPage, int currentPage) {
    return QStringLiteral("index(%1-%2)").arg(lastPage + 1).arg(currentPage + 1);
}

void OpenWithAssociatedProgram(const QString& fileName) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

void PrintWithDialog(QWidget* parent, const TDialogRunner& runDialog, QPrinter& printer,
                     TPrinterPage& page, const TOutputSource& source, TOutputProgress& progress,
                     TOutputHooks& hooks) {
    const TOutputJob job(source);
    PutPage(printer, page);
    QPrintDialog dialog(&printer, parent);
    // The whole system dialog (properties, collation, print to file), with the page on view.
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    const int pageCount = job.LastPage() + 1;
    dialog.setMinMax(1, pageCount);
    // The range chosen last is offered again while the pages still hold it.
    if (printer.fromPage() < 1 || printer.toPage() > pageCount ||
        printer.fromPage() > printer.toPage())
        printer.setFromTo(1, pageCount);
    const TPaperPicks picks(dialog, page.Layout.pageSize());
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    ShowOutcome(parent, PrintChosen(printer, page, job, picks.Picked(), progress, hooks));
}

TOutputResult PrintChosen(QPrinter& printer, TPrinterPage& page, const TOutputJob& job,
                          const std::optional<QPageSize>& pickedPaper, TOutputProgress& progress,
                          TOutputHooks& hooks) {
    QPageRanges ranges = printer.pageRanges();
    if (ranges.isEmpty() && printer.fromPage() > 0)
        ranges.addRange(printer.fromPage(), printer.toPage());
    const QList<int> pages =
        PagesToPrint(printer.printRange(), ranges, job.CurrentPage(), job.LastPage());
    // The program draws the chosen pages only; the job itself takes them all.
    DropServerPageRange(printer);

    const TPrinterPage before = page;
    page = PageAfterDialog(printer, before, pickedPaper);
    if (page != before)
        hooks.PageChanged();
    // Custom spacing is a share of the printable area, so only another area cancels it
    // (paper, orientation), not the same area at another resolution.
    const TTargetPage areaBefore = TargetOf(before);
    const TTargetPage areaAfter = ReadPrinterPage(page.Layout, before.Resolution);
    if (job.Layout().CustomSpacing && (areaAfter.PrintWidth != areaBefore.PrintWidth ||
                                       areaAfter.PrintHeight != areaBefore.PrintHeight)) {
        hooks.CancelCustomSpacing();
        return {};
    }
    if (pages.isEmpty())
        return {};

    const BusyWindow busy(hooks);
    return PrintPages(job, printer, pages, progress);
}

void SavePdfWithDialog(QWidget* parent, QString& lastFileName, const TOutputSource& source,
                       TOutputProgress& progress, TOutputHooks& hooks) {
    const TOutputJob job(source);
    QFileDialog dialog(parent, tr_("Save PDF"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setNameFilter(tr_("Adobe PDF Files (*.pdf)"));
    const QString proposed = lastFileName.isEmpty() ? QStringLiteral("album.pdf") : lastFileName;
    dialog.selectFile(
        DialogStart(proposed, lastFileName, source.CurrentDir, DefaultDialogFolder()).Path());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().constFirst();
    lastFileName = fileName;

    TOutputResult result;
    {
        const BusyWindow busy(hooks);
        result = WritePdf(job, fileName, progress);
        ShowOutcome(parent, result);
    }
    if (result.FileWritten)
        OpenWithAssociatedProgram(fileName);
}

void SaveImageWithDialog(QWidget* parent, QString& lastFileName, const TOutputSource& source,
                         TOutputProgress& progress, TOutputHooks& hooks) {
    const TOutputJob job(source);
    QImage image;
    {
        const BusyWindow busy(hooks);
        const TOutputResult drawn = RenderImagePage(job, job.CurrentPage(), progress, image);
        ShowOutcome(parent, drawn);
        // A page drawn only in part is not offered for saving, so that it can never take
        // the place of an older file.
        if (drawn.Status != TOutputStatus::Done)
            return;
    }

    const QStringList filters = ImageSaveFilters();
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // A name typed without an extension takes the chosen type's.
    const auto suffixOf = [](const QString& filter) {
        return filter.section(QStringLiteral("(*."), 1).chopped(1);
    };
    dialog.setDefaultSuffix(suffixOf(filters.constFirst()));
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, suffixOf](const QString& filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
    dialog.selectFile(DialogStart(ProposedImageName(job.LastPage(), job.CurrentPage()),
                                  lastFileName, source.CurrentDir, DefaultDialogFolder())
                          .Path());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    lastFileName = dialog.selectedFiles().constFirst();
    ShowOutcome(parent, SaveImageFile(image, lastFileName));
}
