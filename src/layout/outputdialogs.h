#pragma once

#include "layout/dialogrunner.h"
#include "layout/outputs.h"
#include "layout/printerpage.h"

#include <QList>
#include <QPageRanges>
#include <QPrinter>
#include <QString>

class QPrintDialog;
class QWidget;
class TOutputProgress;

// The dialogs and messages around the outputs, so that the layout window only wires its
// buttons to these.

// The print dialog's choice of pages as the user left it.
struct TPageChoice {
    QPrinter::PrintRange Range = QPrinter::AllPages;
    // The page numbers typed (Range PageRange), as typed: Qt's own reading turns what it
    // cannot read, "3-" among them, into all pages.
    QString Typed;
    enum class TSet { All, Odd, Even } Set = TSet::All; // of the page numbers
    bool Reverse = false;                               // the last page first
    // Copies the program makes itself (printed to a file; a queue's are the server's).
    int Copies = 1;
    bool Collate = true;
};

// What the choice prints: the page indexes in the order they print, or why nothing prints.
struct TChosenPages {
    QList<int> Pages;
    // Nothing prints: a range that cannot be read or names no page, or no page of the set.
    QString Refusal;
    // Pages typed that lie past the last page, which are left out.
    QString LeftOut;
};

// The pages that the choice covers: all pages, the page on view, or the pages of the typed
// numbers and ranges ("2", "1-3", "3-" to the last, "-2" from the first, separated by commas)
// that exist; of them the odd or even ones; the last first when reversed; and the copies.
TChosenPages PagesToPrint(const TPageChoice& choice, int currentPage, int lastPage);

// The choice of pages that a confirmed print dialog holds.
TPageChoice ReadPageChoice(const QPrintDialog& dialog, QPrinter& printer);

// The file name the image save dialog proposes: "index(<page count>-<page number>)".
QString ProposedImageName(int lastPage, int currentPage);

// What the outputs need from the layout window around a run.
class TOutputHooks {
public:
    virtual ~TOutputHooks() = default;
    // The window's controls are disabled while an output runs (true) and enabled after.
    virtual void SetBusy(bool busy) = 0;
    // The printer page changed (another queue, paper or orientation): show the queue's name
    // and compute the page geometry.
    virtual void PageChanged() = 0;
    // Custom spacing no longer fits the page: switch it off and tell the user.
    virtual void CancelCustomSpacing() = 0;
};

// "&Print...": the print dialog on the printer page, then the chosen pages on the page chosen.
void PrintWithDialog(QWidget* parent, const TDialogRunner& runDialog, QPrinter& printer,
                     TPrinterPage& page, const TOutputSource& source, TOutputProgress& progress,
                     TOutputHooks& hooks);

// What follows a confirmed print dialog, which left its choices in the printer: the page
// takes the user's choice (picks: what the dialog saw the user pick); when the printable area
// changed under custom spacing, custom spacing is cancelled and nothing prints; a choice of
// pages that prints none is refused with its reason; otherwise the chosen pages print on that
// page, and the job carries no choice of pages of its own.
TOutputResult PrintChosen(QPrinter& printer, TPrinterPage& page, const TOutputJob& job,
                          const TPageChoice& choice, const TDialogPicks& picks,
                          TOutputProgress& progress, TOutputHooks& hooks);

// "Save PDF File...": the save dialog (proposing lastFileName, which keeps the name chosen),
// every page into the file, and the file opened with its associated program.
void SavePdfWithDialog(QWidget* parent, QString& lastFileName, const TOutputSource& source,
                       TOutputProgress& progress, TOutputHooks& hooks);

// "Save Image File...": the page on view drawn, then the save dialog (starting in the folder
// of lastFileName, which keeps the file chosen); a page that could not be drawn whole ends
// with its warning, and nothing is saved.
void SaveImageWithDialog(QWidget* parent, QString& lastFileName, const TOutputSource& source,
                         TOutputProgress& progress, TOutputHooks& hooks);

// Opens the file with the program associated with its type.
void OpenWithAssociatedProgram(const QString& fileName);
