#include "layout/printerpage.h"

#include "layout/printdialogparts.h"
#include "platform/printqueue.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

namespace {

// Marks a list of papers, or a window of choices, that is watched already.
const char* const WatchedProperty = "quillaneDialogWatched";

bool ListsPapers(const QComboBox& combo) {
    for (int i = 0; i < combo.count(); ++i)
        if (combo.itemData(i).metaType() == QMetaType::fromType<QPageSize>())
            return true;
    return false;
}

bool SamePaper(const QPageSize& a, const QPageSize& b) {
    return a.isEquivalentTo(b) && a.key() == b.key();
}

// The options that belong to one print, never to the choices that hold: the print dialog's
// choice of pages, which the program draws itself.
bool PerPrintOption(const QString& name) {
    return name == QLatin1String("page-ranges") || name == QLatin1String("page-set");
}

QStringList ChoicesIn(QPrinter& printer) {
    const QStringList options = PrintServerOptions(printer);
    QStringList choices;
    for (qsizetype i = 0; i + 1 < options.size(); i += 2)
        if (!PerPrintOption(options[i]))
            choices << options[i] << options[i + 1];
    return choices;
}

} // namespace

QString ChoiceOf(const QStringList& choices, const QString& name) {
    for (qsizetype i = 0; i + 1 < choices.size(); i += 2)
        if (choices[i] == name)
            return choices[i + 1];
    return {};
}

int BoundedPrinterResolution(int dpi) {
    if (dpi <= 0)
        return UnknownPrinterResolution;
    return std::clamp(dpi, LowestPrinterResolution, HighestPrinterResolution);
}

void PutPage(QPrinter& printer, const TPrinterPage& page) {
    SetPrintServerOptions(printer, page.Choices);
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
    page.Resolution = JobResolution(page.Printer, {});
    PutPage(printer, page);
    page.Layout = printer.pageLayout();
    return page;
}

TPrinterPage PageAfterDialog(QPrinter& printer, const TPrinterPage& before,
                             const TDialogPicks& picks) {
    TPrinterPage page = before;
    // Printed to a file, the page stays the one of the queue it was made for, with its
    // choices.
    const bool toQueue = printer.outputFormat() == QPrinter::NativeFormat;
    if (toQueue)
        page.Printer = printer.printerName();
    const bool otherQueue = page.Printer != before.Printer;
    if (toQueue && picks.ChoicesShown)
        page.Choices = ChoicesIn(printer);
    else if (otherQueue)
        page.Choices.clear();
    QPageSize paper = before.Layout.pageSize();
    if (picks.Paper && picks.Paper->isValid())
        paper = *picks.Paper;
    else if (otherQueue)
        paper = QPrinterInfo::printerInfo(page.Printer).defaultPageSize();
    if (!paper.isValid())
        paper = printer.pageLayout().pageSize();
    const QPageLayout held = printer.pageLayout();
    page.Layout =
        QPageLayout(paper, held.orientation(), before.Layout.margins(), before.Layout.units());
    if (otherQueue || page.Choices != before.Choices)
        page.Resolution = JobResolution(page.Printer, page.Choices);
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

int JobResolution(const QString& printer, const QStringList& choices) {
    int dpi = ResolutionFromChoice(ChoiceOf(choices, QStringLiteral("Resolution")));
    const TPrintQueue queue;
    if (dpi == 0) {
        // A choice that sets the driver's resolution another way: a print quality, say.
        const TDriverResolution driver = queue.DriverResolution(printer, choices);
        if (driver.Chosen != driver.Default)
            dpi = driver.Chosen;
    }
    if (dpi == 0)
        dpi = queue.DefaultResolution(printer);
    return BoundedPrinterResolution(dpi);
}

QList<QPair<QByteArray, QByteArray>> DialogJobOptions(QPrinter& printer) {
    const QStringList chosen = PrintServerOptions(printer);
    QList<QPair<QByteArray, QByteArray>> options;
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        options.append({chosen[i].toLocal8Bit(), chosen[i + 1].toLocal8Bit()});
    return options;
}

QByteArray DialogJobOption(QPrinter& printer, const QByteArray& name) {
    for (const QPair<QByteArray, QByteArray>& option : DialogJobOptions(printer))
        if (option.first == name)
            return option.second;
    return {};
}

TDialogWatch::TDialogWatch(QDialog& dialog, const TPrinterPage& page)
    : QObject(&dialog), dialog_(dialog), page_(page) {
    WatchWindow(dialog);
    dialog.installEventFilter(this);
}

TDialogPicks TDialogWatch::Picks() const {
    return TDialogPicks{PickedPaper(), choicesShown_};
}

std::optional<QPageSize> TDialogWatch::PickedPaper() const {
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

bool TDialogWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        // The print dialog makes its properties dialog when it is first asked for; the child
        // is not made whole yet, so what it is shows only once it is shown.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child != this)
            child->installEventFilter(this);
    } else if (event->type() == QEvent::Show) {
        auto* shown = qobject_cast<QWidget*>(watched);
        if (shown && shown->isWindow())
            WatchWindow(*shown);
    }
    return QObject::eventFilter(watched, event);
}

void TDialogWatch::WatchWindow(QWidget& window) {
    WatchLists(window);
    if (window.property(WatchedProperty).toBool() || !OffersChoices(window))
        return;
    window.setProperty(WatchedProperty, true);
    // Once for each properties dialog: what the user changed there and confirmed stays when
    // it opens again. Printed on another queue than the page's, its own defaults stand.
    const std::optional<QString> queue = QueueShown(dialog_);
    if (!queue || *queue == page_.Printer)
        ShowChoices(window, page_.Choices);
    choicesShown_ = true;
}

void TDialogWatch::WatchLists(QWidget& dialog) {
    const QPageSize shownPaper = page_.Layout.pageSize();
    for (QComboBox* combo : dialog.findChildren<QComboBox*>()) {
        if (combo->property(WatchedProperty).toBool() || !ListsPapers(*combo))
            continue;
        combo->setProperty(WatchedProperty, true);
        // The queue's own name for the paper first, else the same sheet under another name.
        int shown = -1;
        for (int i = 0; i < combo->count() && shown < 0; ++i)
            if (const QVariant data = combo->itemData(i);
                data.metaType() == QMetaType::fromType<QPageSize>() &&
                SamePaper(data.value<QPageSize>(), shownPaper))
                shown = i;
        if (shown < 0)
            shown = combo->findData(QVariant::fromValue(shownPaper));
        if (shown >= 0)
            combo->setCurrentIndex(shown);
        // Only the user's own choice counts, never the dialog setting its list up.
        connect(combo, &QComboBox::activated, this, [this, combo] { picked_ = combo; });
    }
}
