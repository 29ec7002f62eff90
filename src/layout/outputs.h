#pragma once

#include "layout/engine/layoutsettings.h"
#include "layout/engine/outputsettings.h"
#include "layout/engine/pagination.h"
#include "core/picturerec.h"

#include <QImage>
#include <QList>
#include <QPageRanges>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TOutputProgress;

// The printer, PDF and image outputs. The jobs draw pages and report through a progress
// display; the ...WithDialog entry points add the dialogs and messages around them, so that
// the layout window only wires its buttons to these.

// What an output starts from: the layout window's print list, settings, folder and page.
struct TOutputSource {
    const TPictureList& Pictures;
    const TLayoutSettings& Layout;
    const TOutputSettings& Output;
    QString CurrentDir;
    int CurrentPage = 0;
};

// An output's own copy of the print list and the settings, paginated, taken when it
// starts: nothing done in the window while it runs can change a page under it or leave a
// page referring to a removed record.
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
};

// The page indexes that the print dialog's choice covers, ascending: all pages, the page
// on view, or the pages of the ranges (numbers from 1) that exist.
QList<int> PagesToPrint(QPrinter::PrintRange range, const QPageRanges& ranges, int currentPage,
                        int lastPage);

// Prints the pages on the printer in one job titled with the program's name. After Abort
// or a failed page the job is cancelled, never ended.
TOutputResult PrintPages(const TOutputJob& job, QPrinter& printer, const QList<int>& pages,
                         TOutputProgress& progress);

// Writes every page into one PDF file. The file only appears (or replaces an older one)
// once it is complete; after Abort or a failed page it holds the pages drawn so far.
TOutputResult WritePdf(const TOutputJob& job, const QString& fileName, TOutputProgress& progress);

// Draws the page into a new image of the image settings' size, resolution and background.
// Abort is not consulted. A page that fails still leaves the image as far as it was drawn.
TOutputResult RenderImagePage(const TOutputJob& job, int page, TOutputProgress& progress,
                              QImage& image);

// Saves the image in the format that the file name's extension selects.
TOutputResult SaveImageFile(const QImage& image, const QString& fileName);

// The file name the image save dialog proposes: "index(<page count>-<page number>)".
QString ProposedImageName(int lastPage, int currentPage);

// The image save dialog's filters, one "Description (*.ext)" per file type offered.
QStringList ImageSaveFilters();

// What the outputs need from the layout window around a run.
struct TOutputHooks {
    // The window's controls are disabled while an output runs (true) and enabled after.
    std::function<void(bool busy)> SetBusy;
    // The print dialog chose another printer: show its name and compute the page geometry.
    std::function<void()> PrinterChanged;
    // Custom spacing no longer fits the page: switch it off and tell the user.
    std::function<void()> CancelCustomSpacing;
};

// "&Print...": the print dialog, then the chosen pages.
void PrintWithDialog(QWidget* parent, QPrinter& printer, const TOutputSource& source,
                     TOutputProgress& progress, const TOutputHooks& hooks);

// "Save PDF File...": the save dialog (proposing lastFileName, which keeps the name chosen),
// every page into the file, and the file opened with its associated program.
void SavePdfWithDialog(QWidget* parent, QString& lastFileName, const TOutputSource& source,
                       TOutputProgress& progress, const TOutputHooks& hooks);

// "Save Image File...": the page on view drawn, then the save dialog.
void SaveImageWithDialog(QWidget* parent, const TOutputSource& source, TOutputProgress& progress,
                         const TOutputHooks& hooks);

// Opens the file with the program associated with its type.
void OpenWithAssociatedProgram(const QString& fileName);
