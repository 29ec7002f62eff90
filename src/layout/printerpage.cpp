#include "layout/printerpage.h"

#include "platform/printqueue.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

namespace {

// The options that Qt's CUPS engine passes with the job (and that its print dialog fills),
// as name, value pairs.
const auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Marks a list of papers that is watched already.
const char* const WatchedProperty = "quillanePaperPicksWatched";

bool ListsPapers(const QComboBox& combo) {
    for (int i = 0; i < combo.count(); ++i)
        if (combo.itemData(i).metaType() == QMetaType::fromType<QPageSize>())
            return true;
    return false;
}

bool SamePaper(const QPageSize& a, const QPageSize& b) {
    return a.isEquivalentTo(b) && a.key() == b.key();
}

} // namespace

int BoundedPrinterResolution(int dpi) {
    if (dpi <= 0)
        return UnknownPrinterResolution;
    return std::clamp(dpi, LowestPrinterResolution, HighestPrinterResolution);
}

void PutPage(QPrinter& printer, const TPrinterPage& page) {
    if (page.Resolution > 0 && printer.resolution() != page.Resolution)
        printer.setResolution(page.Resolution);
    // The orientation first: the print server's printable area for a paper depends on it.
    printer.setPageOrientation(page.Layout.orientation());
    if (page.Layout.pageSize().isValid())
        printer.setPageSize(page.Layout.pageSize());
    // A file has no unprintable edge of its own: it keeps the area the queue's paper had. A
    // queue's paper keeps margins that a dialog left wider than the paper needs (a borderless
    // paper would keep the edge of the plain one): they go back to what the queue needs.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        printer.setPageMargins(page.Layout.margins(), page.Layout.units());
    else
        printer.setPageMargins(printer.pageLayout().minimumMargins(), printer.pageLayout().units());
}

TPrinterPage QueuePage(QPrinter& printer, bool landscape) {
    TPrinterPage page;
    page.Printer = printer.printerName();
    QPageSize paper = QPrinterInfo::printerInfo(page.Printer).defaultPageSize();
    if (!paper.isValid())
        paper = printer.pageLayout().pageSize();
    page.Layout =
        QPageLayout(paper, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    page.Resolution = BoundedPrinterResolution(TPrintQueue().DefaultResolution(page.Printer));
    PutPage(printer, page);
    page.Layout = printer.pageLayout();
    return page;
}

TPrinterPage PageAfterDialog(QPrinter& printer, const TPrinterPage& before,
                             const std::optional<QPageSize>& pickedPaper) {
    TPrinterPage page = before;
    // Printed to a file, the page stays the one of the queue it was made for.
    if (printer.outputFormat() == QPrinter::NativeFormat)
        page.Printer = printer.printerName();
    const bool otherQueue = page.Printer != before.Printer;
    QPageSize paper = before.Layout.pageSize();
    if (pickedPaper && pickedPaper->isValid())
        paper = *pickedPaper;
    else if (otherQueue)
        paper = QPrinterInfo::printerInfo(page.Printer).defaultPageSize();
    if (!paper.isValid())
        paper = printer.pageLayout().pageSize();
    const QPageLayout held = printer.pageLayout();
    page.Layout =
        QPageLayout(paper, held.orientation(), before.Layout.margins(), before.Layout.units());
    if (otherQueue)
        page.Resolution = BoundedPrinterResolution(TPrintQueue().DefaultResolution(page.Printer));
    PutPage(printer, page);
    page.Layout = printer.pageLayout();
    // The same paper, orientation and area in other units is the same page.
    if (SamePaper(page.Layout.pageSize(), before.Layout.pageSize()) &&
        page.Layout.orientation() == before.Layout.orientation() &&
        page.Layout.paintRectPixels(1200) == before.Layout.paintRectPixels(1200))
        page.Layout = before.Layout;
    return page;
}

TTargetPage TargetOf(const TPrinterPage& page) {
    return ReadPrinterPage(page.Layout, page.Resolution);
}

void DropServerPageRange(QPrinter& printer) {
    QPrintEngine* engine = printer.printEngine();
    const QStringList options = engine->property(CupsOptionsKey).toStringList();
    QStringList kept;
    for (qsizetype i = 0; i + 1 < options.size(); i += 2)
        if (options[i] != QLatin1String("page-ranges"))
            kept << options[i] << options[i + 1];
    if (kept.size() != options.size())
        engine->setProperty(CupsOptionsKey, kept);
}

QList<QPair<QByteArray, QByteArray>> DialogJobOptions(QPrinter& printer) {
    const QStringList chosen = printer.printEngine()->property(CupsOptionsKey).toStringList();
    QList<QPair<QByteArray, QByteArray>> options;
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        options.append({chosen[i].toLocal8Bit(), chosen[i + 1].toLocal8Bit()});
    return options;
}

TPaperPicks::TPaperPicks(QDialog& dialog, const QPageSize& shown)
    : QObject(&dialog), shown_(shown) {
    WatchLists(dialog);
    dialog.installEventFilter(this);
}

std::optional<QPageSize> TPaperPicks::Picked() const {
    if (!picked_)
        return std::nullopt;
    const QVariant data = picked_->currentData();
    if (data.metaType() != QMetaType::fromType<QPageSize>())
        return std::nullopt;
    const QPageSize paper = data.value<QPageSize>();
    if (!paper.isValid())
        return std::nullopt;
    return paper;
}

bool TPaperPicks::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        // The print dialog makes its properties dialog when it is first asked for; the child
        // is not made whole yet, so what it is shows only once it is shown.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child != this)
            child->installEventFilter(this);
    } else if (event->type() == QEvent::Show) {
        auto* shown = qobject_cast<QWidget*>(watched);
        if (shown && shown->isWindow())
            WatchLists(*shown);
    }
    return QObject::eventFilter(watched, event);
}

void TPaperPicks::WatchLists(QWidget& dialog) {
    for (QComboBox* combo : dialog.findChildren<QComboBox*>()) {
        if (combo->property(WatchedProperty).toBool() || !ListsPapers(*combo))
            continue;
        combo->setProperty(WatchedProperty, true);
        // The queue's own name for the paper first, else the same sheet under another name.
        int shown = -1;
        for (int i = 0; i < combo->count() && shown < 0; ++i)
            if (const QVariant data = combo->itemData(i);
                data.metaType() == QMetaType::fromType<QPageSize>() &&
                SamePaper(data.value<QPageSize>(), shown_))
                shown = i;
        if (shown < 0)
            shown = combo->findData(QVariant::fromValue(shown_));
        if (shown >= 0)
            combo->setCurrentIndex(shown);
        // Only the user's own choice counts, never the dialog setting its list up.
        connect(combo, &QComboBox::activated, this, [this, combo] { picked_ = combo; });
    }
}
