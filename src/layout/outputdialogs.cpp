#include "layout/outputdialogs.h"

#include "engine/geometry.h"
#include "layout/layoutmodel.h"
#include "layout/progress.h"
#include "platform/i18n.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QRadioButton>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <climits>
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

// A range of page numbers as typed: first to last, either open; none for a text that is
// none.
struct TTypedRange {
    int First = 1;
    int Last = INT_MAX;
};

// A page number as typed; larger than any layout's beyond what an int holds.
int TypedNumber(const QString& digits) {
    bool fits = false;
    const int number = digits.toInt(&fits);
    return fits ? number : INT_MAX;
}

// "N", "N-M", "N-" and "-M", separated by commas, spaces around each part allowed; page
// numbers start at 1 and a range never runs backwards.
std::optional<QList<TTypedRange>> ReadTypedRanges(const QString& typed) {
    static const QRegularExpression part(QStringLiteral("^\\s*(\\d*)\\s*(-?)\\s*(\\d*)\\s*$"));
    QList<TTypedRange> ranges;
    for (const QString& text : typed.split(u',')) {
        const QRegularExpressionMatch match = part.match(text);
        if (!match.hasMatch())
            return std::nullopt;
        const QString first = match.captured(1), dash = match.captured(2), last = match.captured(3);
        TTypedRange range;
        if (dash.isEmpty()) {
            if (first.isEmpty() || !last.isEmpty())
                return std::nullopt;
            range.First = range.Last = TypedNumber(first);
        } else {
            if (first.isEmpty() && last.isEmpty())
                return std::nullopt;
            if (!first.isEmpty())
                range.First = TypedNumber(first);
            if (!last.isEmpty())
                range.Last = TypedNumber(last);
        }
        if (range.First < 1 || range.Last < range.First)
            return std::nullopt;
        ranges << range;
    }
    return ranges;
}

QString PagesThereAre(int lastPage) {
    return lastPage == 0 ? tr_("The layout has one page.")
                         : tr_("The layout has pages 1 to %1.").arg(lastPage + 1);
}

// The page numbers of the typed ranges past the last page, as ranges; an open end has none.
QString PastTheEnd(const QList<TTypedRange>& ranges, int pageCount) {
    QList<TTypedRange> past;
    for (const TTypedRange& range : ranges)
        if (range.Last != INT_MAX && range.Last > pageCount)
            past << TTypedRange{std::max(range.First, pageCount + 1), range.Last};
    std::sort(past.begin(), past.end(),
              [](const TTypedRange& a, const TTypedRange& b) { return a.First < b.First; });
    // Merged where they touch or overlap: "7, 8-9" reads "7-9".
    QList<TTypedRange> merged;
    for (const TTypedRange& range : past) {
        if (!merged.isEmpty() && range.First <= merged.last().Last + 1)
            merged.last().Last = std::max(merged.last().Last, range.Last);
        else
            merged << range;
    }
    QStringList parts;
    for (const TTypedRange& range : merged)
        parts << (range.First == range.Last
                      ? QString::number(range.First)
                      : QStringLiteral("%1-%2").arg(range.First).arg(range.Last));
    return parts.join(QStringLiteral(", "));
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

TChosenPages PagesToPrint(const TPageChoice& choice, int currentPage, int lastPage) {
    TChosenPages chosen;
    QList<int> numbers;
    switch (choice.Range) {
    case QPrinter::Selection:
    case QPrinter::CurrentPage:
        numbers << std::clamp(currentPage, 0, lastPage) + 1;
        break;
    case QPrinter::PageRange: {
        const std::optional<QList<TTypedRange>> ranges = ReadTypedRanges(choice.Typed);
        if (!ranges) {
            chosen.Refusal = tr_("The pages \"%1\" cannot be read, so nothing was printed. Type "
                                 "page numbers and ranges such as 1-3, 5 or 3-.")
                                 .arg(choice.Typed) +
                             QLatin1Char(' ') + PagesThereAre(lastPage);
            return chosen;
        }
        for (int number = 1; number <= lastPage + 1; ++number)
            if (std::any_of(ranges->begin(), ranges->end(), [number](const TTypedRange& range) {
                    return range.First <= number && number <= range.Last;
                }))
                numbers << number;
        if (numbers.isEmpty()) {
            chosen.Refusal = tr_("\"%1\" names no page of the layout, so nothing was printed.")
                                 .arg(choice.Typed) +
                             QLatin1Char(' ') + PagesThereAre(lastPage);
            return chosen;
        }
        if (const QString past = PastTheEnd(*ranges, lastPage + 1); !past.isEmpty())
            chosen.LeftOut =
                tr_("Pages %1 are past the end of the layout and were left out.").arg(past) +
                QLatin1Char(' ') + PagesThereAre(lastPage);
        break;
    }
    case QPrinter::AllPages:
        for (int number = 1; number <= lastPage + 1; ++number)
            numbers << number;
        break;
    }
    if (choice.Set != TPageChoice::TSet::All) {
        const int remainder = choice.Set == TPageChoice::TSet::Odd ? 1 : 0;
        numbers.removeIf([remainder](int number) { return number % 2 != remainder; });
        if (numbers.isEmpty()) {
            chosen.Refusal = choice.Set == TPageChoice::TSet::Odd
                                 ? tr_("No odd page is among the pages chosen, so nothing was "
                                       "printed.")
                                 : tr_("No even page is among the pages chosen, so nothing was "
                                       "printed.");
            chosen.LeftOut.clear();
            return chosen;
        }
    }
    if (choice.Reverse)
        std::reverse(numbers.begin(), numbers.end());
    const int copies = std::max(1, choice.Copies);
    for (int copy = 0; copy < (choice.Collate ? copies : 1); ++copy)
        for (int number : numbers)
            for (int again = 0; again < (choice.Collate ? 1 : copies); ++again)
                chosen.Pages << number - 1;
    return chosen;
}

TPageChoice ReadPageChoice(const QPrintDialog& dialog, QPrinter& printer) {
    TPageChoice choice;
    choice.Range = printer.printRange();
    const auto* typedChoice = dialog.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
    const auto* typed = dialog.findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
    if (typedChoice && typed && typedChoice->isChecked()) {
        choice.Range = QPrinter::PageRange;
        choice.Typed = typed->text();
    } else if (choice.Range == QPrinter::PageRange) {
        choice.Typed = printer.pageRanges().toString();
    }
    // Read from the list itself: what Qt hands the print server for it counts the pages of
    // the range, not the layout's page numbers.
    if (const auto* set = dialog.findChild<QComboBox*>(QStringLiteral("pageSetCombo"));
        set && set->count() == 3 && set->currentIndex() > 0)
        choice.Set = set->currentIndex() == 1 ? TPageChoice::TSet::Odd : TPageChoice::TSet::Even;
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
