#pragma once

#include "engine/geometry.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class QComboBox;
class QDialog;
class QPrinter;

// The printer page that the layout window lays its pages out on and prints on: the queue, the
// paper with its orientation and printable area, the resolution the pages are drawn at, and
// what the user chose in the dialogs' properties. The window owns it: it is read from the
// queue once, and changed only by what the user chooses in Printer Setup or in the print
// dialog. The preview, the cell sizes shown, the dimension wizard and the printed job all take
// it from here, so that they agree.
struct TPrinterPage {
    QString Printer;    // the queue
    QPageLayout Layout; // paper, orientation, and the printable area as margins
    int Resolution = 0; // pixels per inch the pages are drawn at: the job's
    // The options for the print server that the user chose in the dialogs (the driver's,
    // pages per sheet, the job's own), as name, value pairs: they hold for every print on the
    // queue, as the paper does, until the user changes them or chooses another queue.
    QStringList Choices;

    bool operator==(const TPrinterPage&) const = default;
};

// The resolution pages are drawn at for a queue that prints at dpi (0: not known). Unknown, it
// is 300; outside 72 to 2400 it is brought within: finer than 2400 no photo gains, and a
// damaged queue must not make every page billions of pixels.
inline constexpr int LowestPrinterResolution = 72;
inline constexpr int HighestPrinterResolution = 2400;
inline constexpr int UnknownPrinterResolution = 300;
int BoundedPrinterResolution(int dpi);

// The queue's own page for the printer's queue: its default paper in the orientation, with
// the printable area the queue gives for it, at the resolution it prints at (as
// JobResolution with no choices). Leaves the printer holding that page.
TPrinterPage QueuePage(QPrinter& printer, bool landscape);

// Puts the page into the printer: what it prints on, with the choices, and what its dialogs
// start from. The printable area is the queue's for the paper, never narrower than it can
// print.
void PutPage(QPrinter& printer, const TPrinterPage& page);

// What the user did in a confirmed dialog that the printer cannot tell: the paper picked from
// a list (nothing for none), and whether the dialog's properties were in front of the user.
// Qt's dialogs make their properties anew, from the queue's defaults, and hand those to the
// printer whether the user saw them or not; only properties seen are the user's choice.
struct TDialogPicks {
    std::optional<QPageSize> Paper;
    bool ChoicesShown = false;
};

// The page after a dialog on the printer was confirmed. Qt's dialogs open on the queue's
// default paper whatever the printer holds, and a paper that the queue cannot print with the
// dialog's margins never reaches the printer; so the paper changes only where the user picked
// one in the dialog, or with another queue (that queue's default paper). The orientation is
// the one the printer holds now. The choices are the dialog's where its properties were
// shown, else they stay (none with another queue; a file printed to learns none); the
// resolution is the one they ask for, else the queue's. Leaves the printer holding the page
// returned.
TPrinterPage PageAfterDialog(QPrinter& printer, const TPrinterPage& before,
                             const TDialogPicks& picks);

// The value of the option of that name among the choices (name, value pairs); empty for
// none.
QString ChoiceOf(const QStringList& choices, const QString& name);

// The resolution the pages are drawn at on the queue with the choices: the one they ask for
// (a resolution, or another choice that sets the driver's, such as a print quality), else the
// queue's; within 72 to 2400 dpi.
int JobResolution(const QString& printer, const QStringList& choices);

// The page in target pixels at its resolution, as the page geometry takes it.
TTargetPage TargetOf(const TPrinterPage& page);

// The options that the printer's dialogs left for the print server, as name, value pairs:
// the properties' (the driver's, pages per sheet, the job's) and the print dialog's own choice
// of pages ("page-ranges", "page-set").
QList<QPair<QByteArray, QByteArray>> DialogJobOptions(QPrinter& printer);

// The value of the option of that name among the printer's options; empty for none.
QByteArray DialogJobOption(QPrinter& printer, const QByteArray& name);

// Watches a printer or page-setup dialog, and the properties dialog it opens, for what the
// user picks there. Each list of papers opens on the printer page's paper, not on the queue's
// default, so that the dialog shows the paper that prints, and only the user's own pick from
// one counts. The properties show the page's choices when they open, so that the user sees
// what prints and changes it from there (not when the dialog has moved to another queue).
class TDialogWatch : public QObject {
public:
    TDialogWatch(QDialog& dialog, const TPrinterPage& page);
    TDialogPicks Picks() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WatchWindow(QWidget& window);
    void WatchLists(QWidget& window);
    // The paper picked last, while the list it was picked from still stands (a properties
    // dialog cancelled takes its pick with it); nothing for none, or for a custom size.
    std::optional<QPageSize> PickedPaper() const;

    QDialog& dialog_;
    TPrinterPage page_;
    QPointer<QComboBox> picked_;
    bool choicesShown_ = false;
};
