#include "layout/outputs.h"

#include "layout/engine/colorvalue.h"
#include "layout/engine/geometry.h"
#include "layout/engine/picturecache.h"
#include "layout/engine/render.h"
#include "layout/outputsettingsio.h"
#include "layout/progress.h"
#include "platform/i18n.h"
#include "platform/pdfcheck.h"
#include "platform/picturefile.h"
#include "platform/printqueue.h"
#include "platform/safefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintEngine>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The job title of printed pages and the Creator entry of PDF files.
const QString JobTitle = QStringLiteral("Quillane");
const QString PdfCreator = QStringLiteral("Korvane Systems");

// The options that Qt's CUPS engine passes with the job (and that its print dialog fills),
// as name, value pairs.
const auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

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
TOutputResult DrawPages(const TOutputJob& job, const QList<int>& pages, QPainter& painter,
                        const TRect& rect, TRenderTarget target,
                        const std::function<bool()>& newSheet, TOutputProgress& progress) {
    TOutputResult result;
    std::unique_ptr<TRenderContext> context = MakeContext(job, progress);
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

// Qt's print engine for CUPS cannot abort: ending the painter hands whatever was drawn to
// the print server. A job that is to be aborted is therefore handed over on hold, so that
// none of it prints, and withdrawn at once. With no print server client loaded there is no
// print server job to withdraw.
class CupsJobWithdrawal {
public:
    explicit CupsJobWithdrawal(QPrinter& printer)
        : printer_(printer),
          active_(queue_.IsAvailable() && printer.outputFormat() == QPrinter::NativeFormat) {
        if (!active_)
            return;
        before_ = queue_.HeldJobs(printer.printerName(), printer.docName());
        QStringList options = printer.printEngine()->property(CupsOptionsKey).toStringList();
        options << QStringLiteral("job-hold-until") << QStringLiteral("indefinite");
        printer.printEngine()->setProperty(CupsOptionsKey, options);
    }
    CupsJobWithdrawal(const CupsJobWithdrawal&) = delete;
    CupsJobWithdrawal& operator=(const CupsJobWithdrawal&) = delete;

    // After the painter has ended: withdraws the job handed over on hold.
    void Withdraw() {
        if (!active_)
            return;
        const QString printer = printer_.printerName();
        queue_.Cancel(printer, queue_.HeldJobs(printer, printer_.docName()) - before_);
    }

private:
    QPrinter& printer_;
    TPrintQueue queue_;
    const bool active_;
    QSet<int> before_;
};

} // namespace

TTargetPage ReadPrinterPage(const QPrinter& printer) {
    return ReadPrinterPage(printer.pageLayout(), printer.resolution());
}

TOutputJob::TOutputJob(const TOutputSource& source)
    : pictures_(source.Pictures), layout_(source.Layout),
      output_(ClampOutputSettings(source.Output)), currentDir_(source.CurrentDir) {
    // The grid points into the records: they must be this job's own, not shared.
    pictures_.detach();
    ClampSpans(pictures_, layout_.Columns, layout_.Rows);
    PaginatePictures(pictures_, layout_.Columns, layout_.Rows, grid_, lastPage_);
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

TOutputResult PrintPages(const TOutputJob& job, QPrinter& printer, const QList<int>& pages,
                         TOutputProgress& progress) {
    progress.Start(job.OccupiedCells(pages) + 1);
    // Printed to a file (the print dialog's "Print to File"), the file goes through the
    // checked writer like every other file: Qt's engine writes it by name into the writer's
    // temporary file, which takes the chosen name's place only once it is found whole.
    const QString fileName =
        printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    std::optional<TSafeFileWriter> file;
    if (!fileName.isEmpty()) {
        file.emplace(fileName);
        if (!file->open()) {
            progress.Finish();
            return PdfNotWritten(fileName, file->errorString());
        }
        printer.setOutputFileName(file->TemporaryPath());
    }
    // The printer keeps the chosen name for the next print dialog.
    const auto keepName = qScopeGuard([&] {
        if (file)
            printer.setOutputFileName(fileName);
    });

    const TTargetPage target = ReadPrinterPage(printer);
    printer.setDocName(JobTitle);
    QPainter painter;
    if (!painter.begin(&printer)) {
        progress.Finish();
        return Failed(
            tr_("The print job could not be started on \"%1\".").arg(printer.printerName()));
    }
    TOutputResult result = DrawPages(
        job, pages, painter, PageRect(job, target.PrintWidth, target.PrintHeight),
        TRenderTarget::Printer, [&printer] { return printer.newPage(); }, progress);
    if (result.Status == TOutputStatus::Done) {
        if (!painter.end()) {
            result = Failed(
                tr_("The print job could not be handed to \"%1\".").arg(printer.printerName()));
        } else if (file) {
            // The engine does not say when a write failed; a file cut short says it instead.
            QString reason;
            if (!IsCompletePdfFile(file->TemporaryPath()))
                reason = UnreportedWriteFailure(file->TemporaryPath());
            else if (!file->Commit())
                reason = file->errorString();
            if (!reason.isEmpty()) {
                const int pagesDone = result.PagesDone;
                result = PdfNotWritten(fileName, reason);
                result.PagesDone = pagesDone;
            }
        }
    } else if (!printer.abort()) {
        CupsJobWithdrawal withdrawal(printer);
        painter.end();
        withdrawal.Withdraw();
    } else {
        painter.end();
    }
    // Printed to a file and not finished, the temporary file goes with the writer; a file of
    // that name from before stays as it was.
    result.FileWritten = file && result.Status == TOutputStatus::Done;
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
    QPdfWriter writer(&file);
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
        TRenderTarget::Pdf, [&writer] { return writer.newPage(); }, progress);
    painter.end();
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
    static const struct {
        const char* description;
        const char* pattern;
    } filters[] = {
        {N_("JPEG Bitmap (JPG)"), "*.jpg"},
        {N_("CompuServe Bitmap (GIF)"), "*.gif"},
        {N_("TIFF Bitmap (TIF)"), "*.tif"},
        {N_("PaintBrush (PCX)"), "*.pcx"},
        {N_("Portable Network Graphics (PNG)"), "*.png"},
        {N_("Windows Bitmap (BMP)"), "*.bmp"},
        {N_("OS/2 Bitmap (BMP)"), "*.bmp"},
        {N_("Targa Bitmap (TGA)"), "*.tga"},
        {N_("Portable PixMap (PXM)"), "*.pxm"},
        {N_("Portable PixMap (PPM)"), "*.ppm"},
        {N_("Portable GreyMap (PGM)"), "*.pgm"},
        {N_("Portable Bitmap (PBM)"), "*.pbm"},
        {N_("JPEG2000 (JP2)"), "*.jp2"},
        {N_("JPEG2000 Code Stream (J2K)"), "*.j2k"},
        {N_("Multipage PCX (DCX)"), "*.dcx"},
    };
    QStringList result;
    for (const auto& f : filters)
        result << QStringLiteral("%1 (%2)").arg(tr_(f.description), QLatin1String(f.pattern));
    return result;
}
