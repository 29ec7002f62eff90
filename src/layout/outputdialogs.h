#pragma once

#include "layout/outputs.h"

#include <QList>
#include <QPageRanges>
#include <QPrinter>
#include <QString>
#include <functional>

class QWidget;
class TOutputProgress;

// The dialogs and messages around the outputs, so that the layout window only wires its
// buttons to these.

// The page indexes that the print dialog's choice covers, ascending: all pages, the page
// on view, or the pages of the ranges (numbers from 1) that exist.
QList<int> PagesToPrint(QPrinter::PrintRange range, const QPageRanges& ranges, int currentPage,
                        int lastPage);

// The file name the image save dialog proposes: "index(<page count>-<page number>)".
QString ProposedImageName(int lastPage, int currentPage);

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

// "Save Image File...": the page on view drawn, then the save dialog (starting in the folder
// of lastFileName, which keeps the file chosen); a page that could not be drawn whole ends
// with its warning, and nothing is saved.
void SaveImageWithDialog(QWidget* parent, QString& lastFileName, const TOutputSource& source,
                         TOutputProgress& progress, const TOutputHooks& hooks);

// Opens the file with the program associated with its type.
void OpenWithAssociatedProgram(const QString& fileName);
