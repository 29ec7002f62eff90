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
#include <optional>

class QComboBox;
class QDialog;
class QPrinter;

// The printer page that the layout window lays its pages out on and prints on: the queue, the
// paper with its orientation and printable area, and the resolution the pages are drawn at.
// The window owns it: it is read from the queue once, and changed only by what the user
// chooses in Printer Setup or in the print dialog. The preview, the cell sizes shown, the
// dimension wizard and the printed job all take it from here, so that they agree.
struct TPrinterPage {
    QString Printer;    // the queue
    QPageLayout Layout; // paper, orientation, and the printable area as margins
    int Resolution = 0; // pixels per inch the pages are drawn at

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
// the printable area the queue gives for it, at the resolution it prints at (this user's
// default for the queue, else the queue's). Leaves the printer holding that page.
TPrinterPage QueuePage(QPrinter& printer, bool landscape);

// Puts the page into the printer: what it prints on and what its dialogs start from. The
// printable area is the queue's for the paper, never narrower than it can print.
void PutPage(QPrinter& printer, const TPrinterPage& page);

// The page after a dialog on the printer was confirmed. Qt's dialogs open on the queue's
// default paper whatever the printer holds, and a paper that the queue cannot print with the
// dialog's margins never reaches the printer; so the paper changes only where the user picked
// one in the dialog (pickedPaper), or with another queue (that queue's default paper). The
// orientation is the one the printer holds now; the resolution stays unless the queue
// changed. Leaves the printer holding the page returned.
TPrinterPage PageAfterDialog(QPrinter& printer, const TPrinterPage& before,
                             const std::optional<QPageSize>& pickedPaper);

// The page in target pixels at its resolution, as the page geometry takes it.
TTargetPage TargetOf(const TPrinterPage& page);

// Drops the page range that Qt's print dialog hands to the print server with the job (the
// "Pages" field): the program draws only the chosen pages, and the server would pick those
// numbers again out of the pages it gets, which leaves nothing to print.
void DropServerPageRange(QPrinter& printer);

// The options that the print dialog chose for the print server (its "Properties": paper
// type, print quality and the driver's others), as name, value pairs.
QList<QPair<QByteArray, QByteArray>> DialogJobOptions(QPrinter& printer);

// Watches a printer or page-setup dialog (and the properties dialog it opens) for a paper the
// user picks from its list of papers; the dialog's own opening on the queue's default paper
// is no pick. Each list opens on the paper given (the printer page's), not on the queue's
// default, so that the dialog shows the paper that prints.
class TPaperPicks : public QObject {
public:
    TPaperPicks(QDialog& dialog, const QPageSize& shown);
    // The paper picked last, while the list it was picked from still stands (a properties
    // dialog cancelled takes its pick with it); nothing for none, or for a custom size.
    std::optional<QPageSize> Picked() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WatchLists(QWidget& dialog);

    QPageSize shown_;
    QPointer<QComboBox> picked_;
};
