#pragma once

#include "core/picturerec.h"
#include "engine/geometry.h"
#include "engine/layoutsettings.h"
#include "engine/outputsettings.h"
#include "engine/pagination.h"

#include <QImage>
#include <QList>
#include <QPrinter>
#include <QString>
#include <QStringList>

class QPainter;
class TOutputProgress;
class TPdfPictureDevice;

// The printer, PDF and image outputs: jobs that draw pages and report through a progress
// display. The dialogs and messages around them are in outputdialogs.h.

// What an output starts from: the layout window's print list, settings, pagination (the
// pages the preview shows), folder and page.
struct TOutputSource {
    const TPictureList& Pictures;
    const TLayoutSettings& Layout;
    const TPageGrid& PageGrid;
    int LastPage = 0;
    const TOutputSettings& Output;
    QString CurrentDir;
    int CurrentPage = 0;
};

// An output's own copy of the print list, the settings and the pages, taken when it starts:
// nothing done in the window while it runs can change a page under it or leave a page
// referring to a removed record.
class TOutputJob {
public:
    explicit TOutputJob(const TOutputSource& source);
    TOutputJob(const TOutputJob&) = delete;
    TOutputJob& operator=(const TOutputJob&) = delete;

    const TPictureList& Pictures() const { return pictures_; }
    const TLayoutSettings& Layout() const { return layout_; }
    const TOutputSettings& Output() const { return output_; }
    const QString& CurrentDir() const { return currentDir_; }
    int CurrentPage() const { return currentPage_; }
    const TPageGrid& Grid() const { return grid_; }
    int LastPage() const { return lastPage_; }

    // Pictures and blank cells placed on the pages (each record counts at its top-left cell).
    int OccupiedCells(const QList<int>& pages) const;
    // Every page index, 0 to LastPage.
    QList<int> AllPages() const;

private:
    TPictureList pictures_;
    TLayoutSettings layout_;
    TOutputSettings output_;
    QString currentDir_;
    int currentPage_ = 0;
    TPageGrid grid_;
    int32_t lastPage_ = 0;
};

// How an output ended.
enum class TOutputStatus {
    Done,
    Aborted,    // Abort was pressed; the pages before stand
    PageFailed, // a page could not be drawn; Message names it
    Failed      // the output could not be made at all; Message says why
};

struct TOutputResult {
    TOutputStatus Status = TOutputStatus::Done;
    int PagesDone = 0;
    QString Message;
    // Which pictures failed and why, for the message's details.
    QString Details;
    // The file the output wrote (PDF or image); false when none was made or kept.
    bool FileWritten = false;
    // What the user is to know of an output that was done (pages that were left out).
    QString Note;
};

// The printer's sheet and printable area at its resolution, in its device pixels.
TTargetPage ReadPrinterPage(const QPrinter& printer);

// Prints the pages on the printer in one job titled with the program's name. After Abort
// or a failed page the job is cancelled, never ended.
TOutputResult PrintPages(const TOutputJob& job, QPrinter& printer, const QList<int>& pages,
                         TOutputProgress& progress);

// Writes every page into one PDF file. The file only appears (or replaces an older one)
// once it is complete; after Abort it holds the pages drawn so far. After a failed page
// nothing is written: an older file of that name stays as it was.
TOutputResult WritePdf(const TOutputJob& job, const QString& fileName, TOutputProgress& progress);

// The end of a PDF that the printer or the PDF output writes: the painter's end, which writes
// the file's index, and that index corrected for the pictures that went in as JPEG data.
// False when the file did not come out whole; it is then neither kept nor handed to the print
// server.
bool EndPdf(QPainter& painter, TPdfPictureDevice& device);

// The step that ends those PDFs, EndPdf unless replaced; a test puts its own in place to see
// that a file that was not finished is never kept. Returns the step in force.
using TPdfEnd = bool (*)(QPainter& painter, TPdfPictureDevice& device);
TPdfEnd SetPdfEnd(TPdfEnd end);

// Draws the page into a new image of the image settings' size, resolution and background.
// Abort is not consulted. After a page that fails, the image is only as far as it was
// drawn: it is not to be saved.
TOutputResult RenderImagePage(const TOutputJob& job, int page, TOutputProgress& progress,
                              QImage& image);

// Saves the image in the format that the file name's extension selects.
TOutputResult SaveImageFile(const QImage& image, const QString& fileName);

// The image save dialog's filters, one "Description (*.ext)" per file type offered.
QStringList ImageSaveFilters();
