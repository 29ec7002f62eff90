#pragma once

#include "layout/pagechoice.h"
#include "platform/printqueue.h"

#include <QString>
#include <QStringList>
#include <optional>

class QComboBox;
class QDialog;
class QPrinter;
class QWidget;

// What the program reads and sets in Qt's print, page-setup and properties dialogs, and in
// its printer, beyond their public interface: widgets by the names Qt gives them, the driver
// option Qt attaches to a list of the properties, and the options its print engine hands the
// print server. Qt keeps these to itself and may change them in any version; they are named
// here only. Every function finds what it needs first and, where it is not there, does
// nothing or answers nothing, so that the dialogs then work as Qt alone makes them work: the
// pages as Qt reads them, the print server picking odd or even pages, the properties opening
// on the queue's defaults.

// The text of the print dialog's "Pages" field when that choice is the one made; nothing
// when it is not, or when the dialog has no such field.
std::optional<QString> TypedPages(const QDialog& printDialog);

// The choice of the print dialog's list "All Pages", "Odd Pages", "Even Pages"; nothing
// without that list as Qt makes it.
std::optional<TPageChoice::TSet> ChosenPageSet(const QDialog& printDialog);

// The queue the print dialog shows as chosen; nothing when it cannot be told.
std::optional<QString> QueueShown(const QDialog& printDialog);

// Whether the window holds lists whose choices go to the print server (a print dialog's
// properties, the page-setup dialog).
bool OffersChoices(const QWidget& window);

// Sets the lists and fields of a properties or page-setup window to the choices (name, value
// pairs as the print server takes them), as what the window goes back to when cancelled too;
// a list not found, or a value it does not offer, stays as it is.
void ShowChoices(QWidget& window, const QStringList& choices);

// The driver's option that a list of the properties offers; nothing for any other list.
std::optional<TDriverOption> DriverOptionOfList(const QComboBox& list);

// The options for the print server that the printer holds (its dialogs left them there, and
// its engine hands them over with a job), as name, value pairs; and putting others in their
// place.
QStringList PrintServerOptions(QPrinter& printer);
void SetPrintServerOptions(QPrinter& printer, const QStringList& options);
