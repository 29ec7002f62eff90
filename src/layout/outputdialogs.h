#pragma once

#include "layout/dialogrunner.h"
#include "layout/outputs.h"
#include "layout/pagechoice.h"
#include "layout/printerpage.h"

#include <QList>
#include <QPrinter>
#include <QString>

class QDialog;
class QWidget;
class TOutputProgress;

// The dialogs and messages around the outputs, so that the layout window only wires its
// buttons to these.

// The choice of pages that a confirmed print dialog left in it and in the printer.
TPageChoice ReadPageChoice(const QDialog& dialog, QPrinter& printer);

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
