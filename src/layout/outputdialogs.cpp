#include "layout/outputdialogs.h"

#include "engine/geometry.h"
#include "layout/layoutmodel.h"
#include "layout/printdialogparts.h"
#include "layout/progress.h"
#include "platform/i18n.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QUrl>
#include <algorithm>
#include <optional>

namespace {

// Shows how an output ended when the user has to know: a failed page or a failed output, or
// what was left out of one that was done.
void ShowOutcome(QWidget* parent, const TDialogRunner& runDialog, const TOutputResult& result) {
    const bool failed =
        result.Status == TOutputStatus::PageFailed || result.Status == TOutputStatus::Failed;
    const bool noted = result.Status == TOutputStatus::Done && !result.Note.isEmpty();
    if (!failed && !noted)
        return;
    QString text = failed ? result.Message : result.Note;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QMessageBox box(failed ? QMessageBox::Warning : QMessageBox::Information,
                    QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    if (failed && !result.Details.isEmpty())
        box.setDetailedText(result.Details);
    runDialog(box);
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

TPageChoice ReadPageChoice(const QDialog& dialog, QPrinter& printer) {
    TPageChoice choice;
    choice.Range = printer.printRange();
    if (const std::optional<QString> typed = TypedPages(dialog)) {
        choice.Range = QPrinter::PageRange;
        choice.Typed = *typed;
    } else if (choice.Range == QPrinter::PageRange) {
        choice.Typed = printer.pageRanges().toString();
    }
    // Read from the list itself where it is there: what Qt hands the print server for it
    // counts the pages of the range, not the layout's page numbers.
    if (const std::optional<TPageChoice::TSet> set = ChosenPageSet(dialog)) {
        choice.Set = *set;
    } else {
        const QByteArray served = DialogJobOption(printer, "page-set");
        if (served == "odd")
            choice.Set = TPageChoice::TSet::Odd;
        else if (served == "even")
            choice.Set = TPageChoice::TSet::Even;
    }
    choice.Reverse = printer.pageOrder() == QPrinter::LastPageFirst;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        choice.Copies = printer.copyCount();
        choice.Collate = printer.collateCopies();
    }
    return choice;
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
    const TDialogWatch watch(dialog, page);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    const TPageChoice choice = ReadPageChoice(dialog, printer);
    ShowOutcome(parent, runDialog,
                PrintChosen(printer, page, job, choice, watch.Picks(), progress, hooks));
}

TOutputResult PrintChosen(QPrinter& printer, TPrinterPage& page, const TOutputJob& job,
                          const TPageChoice& choice, const TDialogPicks& picks,
                          TOutputProgress& progress, TOutputHooks& hooks) {
    const TChosenPages chosen = PagesToPrint(choice, job.CurrentPage(), job.LastPage());
    // The program draws the chosen pages only, and the job takes them all: the page takes the
    // printer back with the choices that hold, without the dialog's choice of pages.
    const TPrinterPage before = page;
    page = PageAfterDialog(printer, before, picks);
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
    if (!chosen.Refusal.isEmpty()) {
        TOutputResult refused;
        refused.Status = TOutputStatus::Failed;
        refused.Message = chosen.Refusal;
        return refused;
    }

    const BusyWindow busy(hooks);
    TOutputResult result = PrintPages(job, printer, chosen.Pages, progress);
    if (result.Status == TOutputStatus::Done)
        result.Note = chosen.LeftOut;
    return result;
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
        ShowOutcome(parent, ExecDialog, result);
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
        ShowOutcome(parent, ExecDialog, drawn);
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
    ShowOutcome(parent, ExecDialog, SaveImageFile(image, lastFileName));
}
