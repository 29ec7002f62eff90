#include "layout/outputs.h"

#include "engine/colorvalue.h"
#include "engine/geometry.h"
#include "engine/picturecache.h"
#include "engine/render.h"
#include "layout/outputsettingsio.h"
#include "layout/printerpage.h"
#include "layout/progress.h"
#include "platform/i18n.h"
#include "platform/pdfpictures.h"
#include "platform/picturefile.h"
#include "platform/printqueue.h"
#include "platform/safefile.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

std::atomic<TPdfEnd> pdfEnd{&EndPdf};

// The job title of printed pages and the Creator entry of PDF files.
const QString JobTitle = QStringLiteral("Quillane");
const QString PdfCreator = QStringLiteral("Korvane Systems");

// The catalogue's texts carry C-style "%d" placeholders.
QString WithNumber(const QString& text, int number) {
    QString result = text;
    return result.replace(QLatin1String("%d"), QString::number(number));
}

QString FailureDetails(const QList<TPictureFailure>& failures) {
    QStringList lines;
    for (const TPictureFailure& f : failures)
        lines << (f.Message.isEmpty() ? f.FileName : f.FileName + QStringLiteral(": ") + f.Message);
    return lines.join(QLatin1Char('\n'));
}

TOutputResult Failed(const QString& message) {
    TOutputResult result;
    result.Status = TOutputStatus::Failed;
    result.Message = message;
    return result;
}

TOutputResult PdfNotWritten(const QString& fileName, const QString& reason) {
    return Failed(tr_("The PDF file \"%1\" could not be written: %2").arg(fileName, reason));
}

TRect PageRect(const TOutputJob& job, int printWidth, int printHeight) {
    TRect rect{0, 0, printWidth, printHeight};
    ApplyMargins(rect, job.Layout());
    return rect;
}

std::unique_ptr<TRenderContext> MakeContext(const TOutputJob& job, TOutputProgress& progress) {
    auto context =
        std::make_unique<TRenderContext>(job.Layout(), job.Pictures(), job.Grid(), job.LastPage());
    context->Macros.CurrentDir = job.CurrentDir();
    context->StepProgress = [&progress] { progress.Step(); };
    return context;
}

// The loop that printer and PDF share: each page announced, the events let through once
// (so that Abort can be pressed), the abort looked at, a new sheet begun after the first,
// the page drawn. A page with a picture that could not be drawn ends the loop.
// pdfPictures: the device the painter's PDF writer writes into, which takes the pictures as
// JPEG data that the pipeline's workers encoded (in grey when asked).
TOutputResult DrawPages(const TOutputJob& job, const QList<int>& pages, QPainter& painter,
                        const TRect& rect, TRenderTarget target,
                        const std::function<bool()>& newSheet, TOutputProgress& progress,
                        TPdfPictureDevice* pdfPictures, bool grey = false) {
    TOutputResult result;
    std::unique_ptr<TRenderContext> context = MakeContext(job, progress);
    context->PdfPictures = pdfPictures;
    context->GreyPictures = grey;
    // A picture placed on several cells (multiplied) is decoded once while it stays here.
    TPictureCache cache(qint64(32) << 20);
    context->Cache = &cache;
    std::vector<TPictureJob> jobs;
    for (int page : pages)
        for (TPictureJob& picture :
             PlanPagePictures(painter, rect, page, target, Qt::white, *context))
            jobs.push_back(std::move(picture));
    TPagePipeline pipeline(std::move(jobs), &cache);
    context->Supply = &pipeline;
    for (int i = 0; i < pages.size(); ++i) {
        const int page = pages[i];
        progress.SetText(WithNumber(tr_("Printing page %d"), page + 1));
        QCoreApplication::processEvents();
        if (progress.IsAborted()) {
            result.Status = TOutputStatus::Aborted;
            break;
        }
        context->Failures.clear();
        const bool sheet = i == 0 || newSheet();
        if (sheet)
            RenderPage(painter, rect, page, target, Qt::white, *context);
        if (!sheet || !context->Failures.isEmpty()) {
            result.Status = TOutputStatus::PageFailed;
            result.Message =
                WithNumber(tr_("An error occured on page %d.\r\nPrinting aborted."), page + 1);
            result.Details = FailureDetails(context->Failures);
            break;
        }
        ++result.PagesDone;
    }
    return result;
}

// What Qt's print engine for CUPS hands to the print server with the file it wrote: the
// paper, copies, sides and orientation from the printer, then the options of its dialog.
QPair<QByteArray, QByteArray> Option(const QByteArray& name, const QByteArray& value) {
    return {name, value};
}

QList<QPair<QByteArray, QByteArray>> PrintJobOptions(QPrinter& printer) {
    QList<QPair<QByteArray, QByteArray>> options;
    const QPageLayout layout = printer.pageLayout();
    options.append(Option("media", layout.pageSize().key().toLocal8Bit()));
    const int copies = printer.copyCount();
    if (copies > 1) {
        options.append(Option("copies", QByteArray::number(copies)));
        if (printer.collateCopies())
            options.append(Option("Collate", "True"));
    }
    const bool portrait = layout.orientation() == QPageLayout::Portrait;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options.append(Option("sides", "one-sided"));
        break;
    case QPrinter::DuplexAuto:
        options.append(Option("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge"));
        break;
    case QPrinter::DuplexLongSide:
        options.append(Option("sides", "two-sided-long-edge"));
        break;
    case QPrinter::DuplexShortSide:
        options.append(Option("sides", "two-sided-short-edge"));
        break;
    }
    if (!portrait)
        options.append(Option("landscape", ""));
    options.append(DialogJobOptions(printer));
    return options;
}

} // namespace

bool EndPdf(QPainter& painter, TPdfPictureDevice& device) {
    device.BeginEnd();
    const bool ended = painter.end();
    return device.FinishEnd() && ended;
}

TPdfEnd SetPdfEnd(TPdfEnd end) {
    return pdfEnd.exchange(end);
}

TTargetPage ReadPrinterPage(const QPrinter& printer) {
    return ReadPrinterPage(printer.pageLayout(), printer.resolution());
}

TOutputJob::TOutputJob(const TOutputSource& source)
    : pictures_(source.Pictures), layout_(source.Layout),
      output_(ClampOutputSettings(source.Output)), currentDir_(source.CurrentDir),
      grid_(source.PageGrid), lastPage_(source.LastPage) {
    // The grid points into the records: they must be this job's own, not shared.
    pictures_.detach();
    currentPage_ = std::clamp(source.CurrentPage, 0, int(lastPage_));
}

int TOutputJob::OccupiedCells(const QList<int>& pages) const {
    int count = 0;
    for (int page : pages)
        for (int column = 0; column < grid_.columns(); ++column)
            for (int row = 0; row < grid_.rows(); ++row)
                count += grid_.at(page, column, row) >= 0;
    return count;
}

QList<int> TOutputJob::AllPages() const {
    QList<int> pages;
    for (int page = 0; page <= lastPage_; ++page)
        pages << page;
    return pages;
}

namespace {

// Where the printer's pages go. Printed to a file (the print dialog's "Print to File"), the
// file goes through the checked writer like every other file, and takes the chosen name's
// place only once it is complete. Otherwise the pages go to the print server as Qt's print
// engine sends them: a PDF in a spool file, handed over once it is complete (so an aborted or
// failed job never reaches the queue).
struct TPrintDestination {
    QString FileName;
    std::optional<TSafeFileWriter> File;
    QTemporaryFile Spool{QDir::tempPath() + QStringLiteral("/quillane-print-XXXXXX.pdf")};

    QIODevice* Device() { return File ? static_cast<QIODevice*>(&*File) : &Spool; }
};

TOutputResult NotStarted(const QPrinter& printer) {
    return Failed(tr_("The print job could not be started on \"%1\".").arg(printer.printerName()));
}

// Opens the destination; a failure comes back as the job's result.
std::optional<TOutputResult> OpenDestination(TPrintDestination& to, const QPrinter& printer) {
    to.FileName =
        printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    if (!to.FileName.isEmpty()) {
        to.File.emplace(to.FileName);
        if (!to.File->open())
            return PdfNotWritten(to.FileName, to.File->errorString());
    } else if (!to.Spool.open()) {
        return NotStarted(printer);
    }
    return std::nullopt;
}

// The printer's PDF, written by the same writer as a saved PDF, so that the pictures go in
// as the pipeline's finished data.
void SetUpPrinterPdf(QPdfWriter& writer, const QPrinter& printer) {
    writer.setTitle(JobTitle);
    writer.setCreator(printer.creator());
    writer.setResolution(printer.resolution());
    writer.setPageLayout(printer.pageLayout());
}

// Abort pressed while the last page was drawn still counts: the events are let through once
// more before the job goes anywhere.
void LookForAbort(TOutputResult& result, TOutputProgress& progress) {
    QCoreApplication::processEvents();
    if (result.Status == TOutputStatus::Done && progress.IsAborted())
        result.Status = TOutputStatus::Aborted;
}

// Runs the work on a thread of its own while the window's events go on, the user's as well:
// repaints, and Abort in the progress window, which sets stop for the work to look at as
// soon as the events that brought it are through.
template <typename Work> auto OffWindowThread(Work work, TOutputProgress& progress) {
    std::atomic<bool> stop{progress.IsAborted()};
    std::atomic<bool> finished{false};
    QAbstractEventDispatcher* const events = QAbstractEventDispatcher::instance();
    decltype(work(stop)) value{};
    std::thread worker([&] {
        value = work(stop);
        finished = true;
        events->wakeUp();
    });
    while (!finished) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (progress.IsAborted())
            stop = true;
    }
    worker.join();
    return value;
}

// Puts a completely drawn job in its place: the file in the chosen name's, or the spool
// file in the print server's queue. Abort holds until the print server has the whole job. The
// result turns into a failure when the job cannot be put in place.
void Deliver(TOutputResult& result, TPrintDestination& to, QPrinter& printer, bool whole,
             TOutputProgress& progress) {
    const int pagesDone = result.PagesDone;
    if (to.File) {
        if (!whole || !to.File->Commit())
            result = PdfNotWritten(to.FileName,
                                   whole ? to.File->errorString()
                                         : tr_("The picture could not be placed in the PDF."));
        result.PagesDone = pagesDone;
        return;
    }
    if (!whole || !to.Spool.flush()) {
        result =
            Failed(tr_("The print job could not be handed to \"%1\".").arg(printer.printerName()));
        result.PagesDone = pagesDone;
        return;
    }
    progress.SetText(tr_("Waiting for the print server to take the job..."));
    const QString queue = printer.printerName();
    const QString spool = to.Spool.fileName();
    const QList<QPair<QByteArray, QByteArray>> options = PrintJobOptions(printer);
    const TPrintQueue server;
    const int job = OffWindowThread(
        [&](const std::atomic<bool>& stop) {
            return server.SubmitFile(queue, spool, JobTitle, options, stop);
        },
        progress);
    if (job == 0) {
        if (progress.IsAborted())
            result.Status = TOutputStatus::Aborted;
        else
            result = Failed(tr_("The print job could not be handed to \"%1\".").arg(queue));
    }
    result.PagesDone = pagesDone;
}

} // namespace

TOutputResult PrintPages(const TOutputJob& job, QPrinter& printer, const QList<int>& pages,
                         TOutputProgress& progress) {
    progress.Start(job.OccupiedCells(pages) + 1);
    TPrintDestination to;
    if (std::optional<TOutputResult> failed = OpenDestination(to, printer)) {
        progress.Finish();
        return *failed;
    }
    const TTargetPage target = ReadPrinterPage(printer);
    printer.setDocName(JobTitle);
    TPdfPictureDevice device(to.Device());
    device.open(QIODevice::WriteOnly);
    QPdfWriter writer(&device);
    SetUpPrinterPdf(writer, printer);
    QPainter painter;
    if (!painter.begin(&writer)) {
        progress.Finish();
        return NotStarted(printer);
    }
    TOutputResult result = DrawPages(
        job, pages, painter, PageRect(job, target.PrintWidth, target.PrintHeight),
        TRenderTarget::Printer, [&writer] { return writer.newPage(); }, progress, &device,
        printer.colorMode() == QPrinter::GrayScale);
    LookForAbort(result, progress);
    const bool whole = pdfEnd.load()(painter, device);
    if (result.Status == TOutputStatus::Done)
        Deliver(result, to, printer, whole, progress);
    // Printed to a file and not finished, the temporary file goes with the writer; a file of
    // that name from before stays as it was.
    result.FileWritten = to.File && result.Status == TOutputStatus::Done;
    progress.Finish();
    return result;
}

TOutputResult WritePdf(const TOutputJob& job, const QString& fileName, TOutputProgress& progress) {
    const QList<int> pages = job.AllPages();
    progress.Start(job.OccupiedCells(pages) + 1);
    const TOutputSettings& output = job.Output();
    const TTargetPage target =
        TargetPage(TOutputTarget::Pdf, output, job.Layout().Landscape, TTargetPage{});

    // Written beside the chosen name and put in its place only when complete; the PDF
    // engine does not look at what its writes return, the writer does.
    TSafeFileWriter file(fileName);
    if (!file.open()) {
        progress.Finish();
        return PdfNotWritten(fileName, file.errorString());
    }
    TPdfPictureDevice device(&file);
    device.open(QIODevice::WriteOnly);
    QPdfWriter writer(&device);
    writer.setCreator(PdfCreator);
    writer.setResolution(output.PdfDpi);
    const TPageSize& size = PageSizeAt(output.PDFSizeIndex);
    writer.setPageLayout(QPageLayout(
        QPageSize(QSizeF(size.ShortSide, size.LongSide), QPageSize::Point,
                  QString::fromLatin1(size.Name), QPageSize::ExactMatch),
        job.Layout().Landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));

    QPainter painter;
    if (!painter.begin(&writer)) {
        progress.Finish();
        return PdfNotWritten(fileName, file.errorString());
    }
    TOutputResult result = DrawPages(
        job, pages, painter, PageRect(job, target.PrintWidth, target.PrintHeight),
        TRenderTarget::Pdf, [&writer] { return writer.newPage(); }, progress, &device);
    if (!pdfEnd.load()(painter, device) && result.Status != TOutputStatus::PageFailed) {
        // The file's index could not be corrected: it would not open.
        file.Cancel();
        progress.Finish();
        return PdfNotWritten(fileName, tr_("The picture could not be placed in the PDF."));
    }
    progress.Finish();
    // A page that failed leaves a document the user did not ask for: it is discarded, and a
    // file of that name from before stays as it was. Aborted before the first page, there
    // is nothing to keep either.
    if (result.Status == TOutputStatus::PageFailed ||
        (result.Status == TOutputStatus::Aborted && result.PagesDone == 0)) {
        file.Cancel();
        return result;
    }
    if (!file.Commit()) {
        TOutputResult failed = PdfNotWritten(fileName, file.errorString());
        failed.PagesDone = result.PagesDone;
        return failed;
    }
    result.FileWritten = true;
    return result;
}

TOutputResult RenderImagePage(const TOutputJob& job, int page, TOutputProgress& progress,
                              QImage& image) {
    progress.Start(job.OccupiedCells({page}) + 1);
    const TOutputSettings& output = job.Output();
    try {
        // From the pictures' memory budget: the largest size the settings keep would ask the
        // system for some 30 GB at once.
        image = picturefile::NewPicture(QSize(output.OutImageWidth, output.OutImageHeight),
                                        QImage::Format_RGB888);
    } catch (const picturefile::PictureError& e) {
        progress.Finish();
        return Failed(QString::fromStdString(e.what()));
    }
    const QColor background = ColorFromValue(output.OutImageColor);
    image.fill(background);
    SetFontResolution(image, output.OutImageDpi);

    progress.SetText(WithNumber(tr_("Generating page %d"), page + 1));
    QCoreApplication::processEvents();

    TOutputResult result;
    std::unique_ptr<TRenderContext> context = MakeContext(job, progress);
    {
        QPainter painter(&image);
        RenderPage(painter, PageRect(job, image.width(), image.height()), page,
                   TRenderTarget::Image, background, *context);
    }
    if (context->Failures.isEmpty()) {
        result.PagesDone = 1;
    } else {
        result.Status = TOutputStatus::PageFailed;
        result.Message =
            WithNumber(tr_("An error occured on page %d.\r\nProcess aborted."), page + 1);
        result.Details = FailureDetails(context->Failures);
    }
    progress.Finish();
    return result;
}

TOutputResult SaveImageFile(const QImage& image, const QString& fileName) {
    try {
        picturefile::SavePicture(image, fileName);
    } catch (const picturefile::PictureError& e) {
        return Failed(QString::fromStdString(e.what()));
    }
    TOutputResult result;
    result.PagesDone = 1;
    result.FileWritten = true;
    return result;
}

QStringList ImageSaveFilters() {
    QStringList result;
    for (const picturefile::SaveType& type : picturefile::PictureSaveTypes())
        result << QStringLiteral("%1 (*%2)").arg(tr_(type.description), type.extension);
    return result;
}
